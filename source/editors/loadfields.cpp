// The quantity of a field of the laminate load dialog, from its field table.

#include "editors/editors.h"

namespace {

struct LoadField {
    int control;
    int loadType;
    int mode;
    int quantity;
};

const LoadField LoadFields[] = {
    {288, 1, 0, 21}, {289, 1, 0, 0},  {288, 2, 0, 21}, {289, 2, 0, 49},
    {288, 3, 0, 36}, {289, 3, 0, 36}, {288, 4, 0, 35}, {289, 4, 0, 8},
};

} // namespace

int GetLoadFieldQuantity(int control, int loadType, int mode)
{
    for (const LoadField& field : LoadFields)
        if (field.control == control && field.loadType == loadType && field.mode == mode)
            return field.quantity;
    return 0;
}
