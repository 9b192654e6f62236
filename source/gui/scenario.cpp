// The scenarios of the main window: which scenario stands for which item type.
#include "gui/gui.h"

int CurrentScenarioType = IT_LAMINATE;

namespace {

struct TypeScenario {
    int type;
    int scenario;
};

constexpr TypeScenario TypeScenarios[] = {
    {IT_FIBER, 639},     {IT_MATRIX, 199},       {IT_JOINT, 642},     {IT_JOINTLOAD, 776},
    {IT_MJOINT, 1006},   {IT_PLY, 202},          {IT_BEAM, 893},      {IT_PLATE, 212},
    {IT_PLATELOAD, 971}, {IT_CPLATE, 1361},      {IT_CPLATEBCOND, 1390}, {IT_LOADING, 214},
    {IT_RESULT, 216},    {IT_CROSSEC, 641},      {IT_FEIMPORT, 918},  {IT_MS_LAMINATE, 1169},
    {IT_CYLSHELL, 1240},
};

constexpr int DefaultScenario = 206;

} // namespace

int ItemTypeScenario(int type)
{
    for (const TypeScenario& row : TypeScenarios)
        if (row.type == type)
            return row.scenario;
    return DefaultScenario;
}
