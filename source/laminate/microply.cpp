// Plies made from the micromechanics result: the new ply with its generated
// name and comment, and the constants, classes, processing data and price it
// takes over from the result, the fibre and the matrix.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/micromech_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "macro/macro.h"

#include <algorithm>
#include <cstdarg>
#include <string>

namespace {

// Price units of VRFI_PriceUnit, VRMA_PriceUnit and VRP_PriceUnit.
enum PriceUnit : int {
    PRICE_PER_KG = 0,
    PRICE_PER_M2 = 1,
    PRICE_PER_M3 = 2,
};

// The result constants a ply takes over, {ply variable, result variable}.
constexpr int CopiedConstants[][2] = {
    {VRP_E_1, VRMR_E1},         {VRP_E_2, VRMR_E2},         {VRP_E_3, VRMR_E3},
    {VRP_G_12, VRMR_G12},       {VRP_G_23, VRMR_G23},       {VRP_G_31, VRMR_G31},
    {VRP_nu_12, VRMR_nu12},     {VRP_nu_23, VRMR_nu23},     {VRP_nu_13, VRMR_nu13},
    {VRP_alpha_1, VRMR_alpha1}, {VRP_alpha_2, VRMR_alpha2}, {VRP_alpha_3, VRMR_alpha3},
    {VRP_beta_1, VRMR_beta1},   {VRP_beta_2, VRMR_beta2},   {VRP_beta_3, VRMR_beta3},
    {VRP_t, VRMR_t},            {VRP_rho, VRMR_rho},        {VRP_m_A, VRMR_m_A},
};

// The processing data a ply takes over from its matrix, {ply, matrix}.
constexpr int ProcessingData[][2] = {
    {VRP_temp, VRMA_temp},
    {VRP_p, VRMA_p},
    {VRP_p_vac, VRMA_p_vac},
};

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

bool IsPositive(double value)
{
    return value > 0.0 && IsDefined(value);
}

// A text variable of the item, "(NULL)" without an item or a text.
std::string TextOrNull(int var, Handle item)
{
    const char* text = item != nullptr ? ItemTextOrNull(var, item) : nullptr;
    return text != nullptr ? text : NullText;
}

// A time variable of the item as local-time text, "(NULL)" without an item.
std::string TimeTextOf(int var, Handle item)
{
    return item != nullptr ? GetItemTimeStr(var, item) : NullText;
}

bool OnWeightBasis()
{
    return MicSpecState.fractionKind != 0;
}

// The fraction the name and comment show, with its word and letter.
struct ShownFraction {
    double value;
    const char* word;
    char letter;
};

ShownFraction FractionShown()
{
    if (OnWeightBasis())
        return {MicSpecState.W_f, "weight", 'W'};
    return {MicSpecState.V_f, "volume", 'V'};
}

bool NameOfAnotherPly(const std::string& name, Handle ply)
{
    for (Handle other : ChildrenOfType(CurrentCase, IT_PLY))
        if (other != ply && TextOrNull(VRP_Name, other) == name)
            return true;
    return false;
}

// The first name of the series that no other ply bears, or the last of it.
std::string UniquePlyName(Handle ply, const ShownFraction& fraction)
{
    const std::string fiber = TextOrNull(VRFI_Name, CurrentItemOrNull(IT_FIBER));
    const std::string matrix = TextOrNull(VRMA_Name, CurrentItemOrNull(IT_MATRIX));
    std::string name;
    for (int n = 1; n <= 999; ++n) {
        name = Format("%s/%s/%c_f=%.f,f_1=%.f (%d)", fiber.c_str(), matrix.c_str(), fraction.letter,
                      fraction.value, MicSpecState.f_1, n);
        std::replace(name.begin(), name.end(), ';', '_');
        if (!NameOfAnotherPly(name, ply))
            break;
    }
    return name;
}

std::string CreationComment(Handle ply, const ShownFraction& fraction)
{
    Handle fiber = CurrentItemOrNull(IT_FIBER);
    Handle matrix = CurrentItemOrNull(IT_MATRIX);
    Handle options = CurrentItemOrNull(IT_GENERAL);
    const std::string version =
        Format("Korvan %s using %s micromechanics analysis", GetShortVersionText().c_str(),
               TextOrNull(VRG_MicroMechFunc, options).c_str());
    const std::string correction =
        MicSpecState.f_1 != 100.0
            ? Format("\r\n-correction factors: c_1 = %.2f, c_2 = %.2f", MicSpecState.c_1, MicSpecState.c_2)
            : std::string();
    return Format("%s %s\r\non %s\r\n-fiber: %s (%s)\r\n-matrix: %s (%s)\r\n-%s fraction: %c_f = "
                  "%.1f %% \r\n-directionality: f_1 = %.1f %% %s",
                  "Created with", version.c_str(), TimeTextOf(VRP_Time, ply).c_str(),
                  TextOrNull(VRFI_Name, fiber).c_str(), TimeTextOf(VRFI_Time, fiber).c_str(),
                  TextOrNull(VRMA_Name, matrix).c_str(), TimeTextOf(VRMA_Time, matrix).c_str(),
                  fraction.word, fraction.letter, fraction.value, MicSpecState.f_1, correction.c_str());
}

// The fibre volume fraction of the ply in percent, DBL_MAX when unknown.
double PlyVolumeFraction()
{
    if (!OnWeightBasis())
        return MicSpecState.V_f;
    if (!IsDefined(MicSpecState.W_f))
        return DBL_MAX;
    double v = MicMecVolumeFraction(MicSpecState.W_f / 100.0);
    return IsDefined(v) ? 100.0 * v : DBL_MAX;
}

// The price of the ply from the constituent prices for the fibre volume
// fraction V (percent). Leaves the ply alone when a constituent price is
// undefined; the unit stays as it is for a pair of units that cannot be
// combined.
void StorePlyPrice(Handle ply, Handle fiber, Handle matrix, double V)
{
    double priceFiber = fiber != nullptr ? GetItemDoubleVar(VRFI_Price, fiber) : DBL_MAX;
    double priceMatrix = matrix != nullptr ? GetItemDoubleVar(VRMA_Price, matrix) : DBL_MAX;
    if (!IsDefined(priceFiber) || !IsDefined(priceMatrix))
        return;
    const int unitFiber = GetItemIntVar(fiber, VRFI_PriceUnit);
    const int unitMatrix = GetItemIntVar(matrix, VRMA_PriceUnit);
    const double rhoFiber = GetItemDoubleVar(VRFI_rho, fiber);
    const double rhoMatrix = GetItemDoubleVar(VRMA_rho, matrix);
    const bool fractionKnown = IsDefined(V);
    const double v = V / 100.0;

    double price = DBL_MAX;
    int unit = -1;
    if (unitFiber == PRICE_PER_M3 && unitMatrix == PRICE_PER_M3) {
        unit = PRICE_PER_M3;
        if (fractionKnown)
            price = v * priceFiber + (1.0 - v) * priceMatrix;
    } else if (unitFiber == PRICE_PER_KG && unitMatrix == PRICE_PER_KG) {
        unit = PRICE_PER_KG;
        double w = fractionKnown ? MicMecWeightFraction(v) : DBL_MAX;
        if (IsDefined(w))
            price = w * priceFiber + (1.0 - w) * priceMatrix;
    } else if (unitFiber == PRICE_PER_M2 && unitMatrix == PRICE_PER_M2) {
        unit = PRICE_PER_M2;
    } else if (unitFiber == PRICE_PER_M3 && unitMatrix == PRICE_PER_KG && IsPositive(rhoMatrix)) {
        unit = PRICE_PER_M3;
        if (fractionKnown)
            price = v * priceFiber + (1.0 - v) * priceMatrix * rhoMatrix;
    } else if (unitFiber == PRICE_PER_KG && unitMatrix == PRICE_PER_M3 && IsPositive(rhoFiber)) {
        unit = PRICE_PER_M3;
        if (fractionKnown)
            price = v * priceFiber * rhoFiber + (1.0 - v) * priceMatrix;
    }
    SetItemDoubleVar(price, VRP_Price, ply);
    if (unit >= 0)
        SetItemIntVar(VRP_PriceUnit, unit, ply);
}

} // namespace

Handle CreateMicromechanicsPly()
{
    if (CurrentCase == nullptr)
        return nullptr;
    Handle ply = CreateStoreItem(IT_PLY);
    if (ply == nullptr)
        return nullptr;
    if (Handle environment = EnsureDefaultPlyEnvironment(ply))
        SetNominalStrengthSetFromPly(environment);

    const ShownFraction fraction = FractionShown();
    SetItemStringVar(VRP_Name, ply, UniquePlyName(ply, fraction).c_str());
    SetItemStringVar(VRP_Comment, ply, CreationComment(ply, fraction).c_str());
    CopyMicromechanicsToPly();
    SetCurrentItemOnly(ply);
    return ply;
}

void CopyMicromechanicsToPly()
{
    Handle ply = CurrentItemOrNull(IT_PLY);
    if (ply == nullptr)
        return;
    Handle fiber = CurrentItemOrNull(IT_FIBER);
    Handle matrix = CurrentItemOrNull(IT_MATRIX);

    DeleteStoreItemsOfType(IT_MICRES);
    EvalMicromechanicsResults();
    Handle result = CurrentItemOrNull(IT_MICRES);
    for (const auto& [plyVar, resultVar] : CopiedConstants)
        SetItemDoubleVar(result != nullptr ? GetItemDoubleVar(resultVar, result) : DBL_MAX, plyVar, ply);

    const double V = PlyVolumeFraction();
    SetItemDoubleVar(V, VRP_V_f, ply);
    const double f1 = MicSpecState.f_1;
    SetItemDoubleVar(f1, VRP_f_1, ply);
    SetItemDoubleVar(IsDefined(f1) ? 100.0 - f1 : DBL_MAX, VRP_f_2, ply);

    const bool unidirectional = f1 == 100.0;
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Mechanical, unidirectional ? 3 : 4, ply);
    SetItemIntVar(VRP_Reinforcement, unidirectional ? 1 : 0, ply);

    if (matrix != nullptr) {
        const int applicabilityCount = GetItemTblCount(VRMA_Applicability, matrix);
        if (applicabilityCount > 0) {
            ClearItemTblVar(VRP_Applicability, ply);
            for (int n = 0; n < applicabilityCount; ++n)
                SetItemIntTblVar(VRP_Applicability, n, ply,
                                 GetItemIntTblVar(VRMA_Applicability, matrix, n));
        }
        for (const auto& [plyVar, matrixVar] : ProcessingData) {
            double value = GetItemDoubleVar(matrixVar, matrix);
            if (IsDefined(value))
                SetItemDoubleVar(value, plyVar, ply);
        }
        if (const char* comment = ItemTextOrNull(VRMA_ProcComment, matrix))
            SetItemStringVar(VRP_ProcComment, ply, comment);
    }

    StorePlyPrice(ply, fiber, matrix, V);
}

int MicPlyNameTaken(Handle ply)
{
    if (ply == nullptr || CurrentCase == nullptr)
        return 0;
    return NameOfAnotherPly(TextOrNull(VRP_Name, ply), ply) ? 1 : 0;
}
