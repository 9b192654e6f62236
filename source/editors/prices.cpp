// Old price fields of plies, fibres and matrices: the single price with its
// unit code becomes the price per mass, area or volume.
#include "editors/editors.h"

namespace {

// The price variables of one object type: the old price and its unit code,
// and the prices per mass (unit 0), area (unit 1) and volume (unit 2).
struct PriceVars {
    int itemType;
    int price;
    int unit;
    int perUnit[3];
    bool clearOldPrice;
};

constexpr PriceVars PlyPrices = {IT_PLY, VRP_Price, VRP_PriceUnit,
                                 {VRP_PricePerMass, VRP_PricePerArea, VRP_PricePerVolume}, false};
constexpr PriceVars FiberPrices = {IT_FIBER, VRFI_Price, VRFI_PriceUnit,
                                   {VRFI_PricePerMass, VRFI_PricePerArea, VRFI_PricePerVolume}, true};
constexpr PriceVars MatrixPrices = {IT_MATRIX, VRMA_Price, VRMA_PriceUnit,
                                    {VRMA_PricePerMass, VRMA_PricePerArea, VRMA_PricePerVolume}, true};

void UpgradePrice(Handle item, const PriceVars& vars)
{
    if (item == nullptr || item->type != vars.itemType)
        return;
    double price = GetItemDoubleVar(vars.price, item);
    if (price == DBL_MAX)
        return;
    int unit = GetItemIntVar(item, vars.unit);
    if (unit >= 0 && unit <= 2)
        SetItemDoubleVar(price, vars.perUnit[unit], item);
    if (vars.clearOldPrice)
        SetItemDoubleVar(DBL_MAX, vars.price, item);
}

} // namespace

void SplitPlyPriceByUnit(Handle ply)
{
    UpgradePrice(ply, PlyPrices);
}

void UpgradeFiberPrice(Handle fiber)
{
    UpgradePrice(fiber, FiberPrices);
}

void UpgradeMatrixPrice(Handle matrix)
{
    UpgradePrice(matrix, MatrixPrices);
}
