// Generated ply environments: selecting a ply's environment and strength set at
// a temperature and moisture, and making one by interpolation (or
// extrapolation) over the ply's data environments where the ply has none
// there. Values that the data points cannot determine stay undefined and are
// reported once per generated environment; nothing is invented.
#include "editors/editors_internal.h"

#include "elmer/elmer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Fallback name, used when no ply of the current case has a named environment at the same
// condition.
constexpr const char* GENERATED_NAME = "interp./extrap.";

bool IsOfType(Handle item, int type)
{
    return item != nullptr && item->type == type;
}

// DBL_MAX is the stored marker for an undefined value, so the exact comparison is intended.
bool Defined(double value)
{
    return value != DBL_MAX;
}

// A set without a name matches nothing, not even an empty name.
bool SameName(Handle set, const char* name)
{
    const char* setName = GetItemStringVar(VRSS_Name, set);
    return setName != nullptr && setName != NullText && strcmp(setName, name) == 0;
}

// The environment values in their interpolation order: the eighteen doubles
// of the native list.
constexpr int EnvironmentValueCount = 18;

// The ply's data environments (not generated ones), in child order.
std::vector<Handle> DataEnvironments(Handle ply)
{
    std::vector<Handle> sources;
    // CreateInterpolatedPlyEnvironment sets VRPV_type to 1, so generated environments are skipped
    // here and interpolated values never serve as data for another interpolation.
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_PLYENVIRON && GetItemIntVar(child, VRPV_type) == 0)
            sources.push_back(child);
    return sources;
}

// The last strength set of the environment with the name and stress type.
Handle LastStrengthSet(Handle environment, const char* name, int type)
{
    Handle found = nullptr;
    // The loop runs to the end instead of stopping at the first hit, so a later set replaces an
    // earlier one of the same name and type.
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
        if (set->type == IT_STRESSSET && GetItemIntVar(set, VRSS_Type) == type && SameName(set, name))
            found = set;
    return found;
}

// The data point of a source environment for a value, when both coordinates
// and the value are defined.
bool AddPoint(std::vector<PlyDataPoint>& points, Handle environment, double value)
{
    double temperature = GetItemDoubleVar(VRPV_temperature, environment);
    double moisture = GetItemDoubleVar(VRPV_moisture, environment);
    if (!Defined(temperature) || !Defined(moisture) || !Defined(value))
        return false;
    points.push_back({temperature, moisture, value});
    return true;
}

// The variable's name as users see it in case files ("E1", "s1t"), with the
// kind of allowables for a strength-set value.
std::string UserVarName(int var, int stressType)
{
    const VarDef* def = GetVarDef(var);
    std::string name = def != nullptr && def->keyword != nullptr ? def->keyword : GetVarName(var);
    // The environment's own values pass -1 and get no suffix.
    if (stressType == 1)
        name += " (first failure)";
    else if (stressType == 0)
        name += " (ultimate)";
    return name;
}

// Linear interpolation through two neighbouring points of the abscissae x,
// extrapolating on the end segments. Needs at least two points with pairwise
// different x.
double InterpolateOnLine(std::vector<std::pair<double, double>> points, double x)
{
    // Pairs sort by abscissa first, which puts neighbouring points next to each other for the
    // segment search.
    std::sort(points.begin(), points.end());
    const size_t n = points.size();
    size_t p = 0;
    // Picks the segment p to p + 1. With two points, or x left of the second point, it stays 0.
    // Otherwise it starts at the last segment, which also serves x beyond the end. For abscissae
    // 300, 350 and 400, x = 320 uses segment 0, x = 370 segment 1, and x = 420 extrapolates
    // segment 1.
    if (n > 2 && x >= points[1].first) {
        p = n - 2;
        for (size_t j = 1; j + 1 < n; ++j) {
            // At an inner data point the stored value is returned unchanged, free of rounding.
            if (x == points[j].first)
                return points[j].second;
            if (x < points[j + 1].first) {
                p = j;
                break;
            }
        }
    }
    const auto [x0, y0] = points[p];
    const auto [x1, y1] = points[p + 1];
    // For (300, 10) and (350, 20) at x = 325 this is 10 + (-10) * 25 / (-50) = 15. Equal abscissae
    // would divide by zero, hence the precondition above.
    return y0 + (y0 - y1) * (x - x0) / (x0 - x1);
}

// Whether every point lies on the line through the first two (the first two
// differ). The test is relative to the spans, since temperatures (hundreds of
// kelvin) and moistures (hundredths) differ by orders of magnitude.
bool AllOnOneLine(const std::vector<PlyDataPoint>& points)
{
    const double dT = points[1].temperature - points[0].temperature;
    const double dm = points[1].moisture - points[0].moisture;
    for (size_t i = 2; i < points.size(); ++i) {
        const double eT = points[i].temperature - points[0].temperature;
        const double em = points[i].moisture - points[0].moisture;
        // The cross product is zero when point i lies in the direction of the second point. From
        // (300, 0) and (350, 0.01), the point (400, 0.02) gives 50 * 0.02 - 0.01 * 100 = 0, on the
        // line, while (400, 0.01) gives 0.5 - 1 = -0.5, off it.
        const double cross = dT * em - dm * eT;
        // The comparison is strict, so a point for which both products are zero counts as on the
        // line.
        if (std::fabs(cross) > 1e-12 * (std::fabs(dT * em) + std::fabs(dm * eT)))
            return false;
    }
    return true;
}

// Compares each pair exactly. Two values at one condition are contradictory or redundant and would
// break the later steps: a zero divisor on a line, or no definite plane through three points.
bool AnyCoinciding(const std::vector<PlyDataPoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t k = i + 1; k < points.size(); ++k)
            if (points[i].temperature == points[k].temperature && points[i].moisture == points[k].moisture)
                return true;
    return false;
}

// The natural-neighbour value, with both coordinates mapped onto the data's
// ranges first so that the triangulation sees comparable spans.
bool NaturalNeighbour(const std::vector<PlyDataPoint>& points, double temperature, double moisture, double* value)
{
    auto [tLow, tHigh] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.temperature < b.temperature;
    });
    auto [mLow, mHigh] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.moisture < b.moisture;
    });
    // Both spans are nonzero because InterpolatePlyValue comes here only when temperature and
    // moisture both vary among the points.
    const double t0 = tLow->temperature, tSpan = tHigh->temperature - t0;
    const double m0 = mLow->moisture, mSpan = mHigh->moisture - m0;
    std::vector<double> x, y, z;
    for (const PlyDataPoint& point : points) {
        x.push_back((point.temperature - t0) / tSpan);
        y.push_back((point.moisture - m0) / mSpan);
        z.push_back(point.value);
    }
    // The target goes through the same mapping as the points and may fall outside 0 to 1 when it
    // lies beyond the data. The values are not scaled, so the result needs no mapping back.
    return NaturalNeighbourValue(std::move(x), std::move(y), std::move(z), (temperature - t0) / tSpan,
                                 (moisture - m0) / mSpan, value) != 0;
}

// Interpolates each of the vars of the item from the same-numbered var of the
// sources, collecting the names of the values the points cannot determine.
void InterpolateVars(Handle item, const int* vars, int count, const std::vector<Handle>& sources, const std::vector<Handle>& environments, double temperature,
                     double moisture, int stressType, std::vector<std::string>* undetermined)
{
    // The points are gathered anew for each variable, since a source may define one value and lack
    // another. The two lists run in parallel: sources[s] holds the value and environments[s] its
    // condition, and a null source is passed over.
    for (int v = 0; v < count; ++v) {
        std::vector<PlyDataPoint> points;
        for (size_t s = 0; s < sources.size(); ++s)
            if (sources[s] != nullptr)
                AddPoint(points, environments[s], GetItemDoubleVar(vars[v], sources[s]));
        // Only a negative result adds a name. A result of 0, as with fewer than two points, leaves
        // the value undefined without a report.
        if (InterpolatePlyValue(item, vars[v], points, temperature, moisture) < 0 && undetermined != nullptr)
            undetermined->push_back(UserVarName(vars[v], stressType));
    }
}

// The condition as users read it: "358 K, 0.5 %".
std::string ConditionText(double temperature, double moisture)
{
    char text[128];
    snprintf(text, sizeof text, "%g %s, %g %s", ConvertToUnit(67, temperature), GetUnitLabel(67),
             ConvertToUnit(44, moisture), GetUnitLabel(44));
    return text;
}

// With a collector the names are handed up, so that FindOrCreatePlyEnvironment can merge those of
// the environment and its strength sets into one message. Without one they are reported at once.
void ReportOrCollect(Handle ply, double temperature, double moisture, std::vector<std::string>& names,
                     std::vector<std::string>* collector)
{
    if (collector != nullptr)
        collector->insert(collector->end(), names.begin(), names.end());
    else
        ReportUndeterminedPlyValues(ply, temperature, moisture, names);
}

} // namespace

// Returns 1 when the value was set, 0 when there are fewer than two points or no target condition,
// and -1 when there are points but they cannot determine the value. The item is written only in
// the first case.
int InterpolatePlyValue(Handle item, int var, const std::vector<PlyDataPoint>& points, double temperature,
                        double moisture)
{
    const size_t n = points.size();
    if (n < 2 || (!Defined(temperature) && !Defined(moisture)))
        return 0;
    bool temperatureVaries = false;
    bool moistureVaries = false;
    // Comparing neighbours is enough: if no point differs from the one before it, all are equal.
    for (size_t i = 1; i < n; ++i) {
        temperatureVaries = temperatureVaries || points[i].temperature != points[i - 1].temperature;
        moistureVaries = moistureVaries || points[i].moisture != points[i - 1].moisture;
    }
    // Past this check the points are distinct and the target is complete. So at least one
    // coordinate varies, and if only one does, its values are pairwise different, as
    // InterpolateOnLine needs.
    if (AnyCoinciding(points) || !Defined(temperature) || !Defined(moisture))
        return -1;
    double value = DBL_MAX;
    // Only one coordinate varies, so the value is taken as independent of the other, whose target
    // is ignored. Points at 300 and 350, both with moisture 0, give at 325 the same value for
    // every target moisture.
    if (temperatureVaries != moistureVaries) {
        std::vector<std::pair<double, double>> line;
        for (const PlyDataPoint& point : points)
            line.emplace_back(temperatureVaries ? point.temperature : point.moisture, point.value);
        value = InterpolateOnLine(std::move(line), temperatureVaries ? temperature : moisture);
    } else if (n == 2 || AllOnOneLine(points)) {
        return -1;
    } else if (n == 3) {
        double p[3][3];
        for (size_t i = 0; i < 3; ++i) {
            p[i][0] = points[i].temperature;
            p[i][1] = points[i].moisture;
            p[i][2] = points[i].value;
        }
        double target[3] = {temperature, moisture, 0.0};
        value = InterpolateZOnPlane(target, p[0], p[1], p[2]);
    } else if (!NaturalNeighbour(points, temperature, moisture, &value)) {
        return -1;
    }
    SetItemDoubleVar(value, var, item);
    return 1;
}

void ReportUndeterminedPlyValues(Handle ply, double temperature, double moisture,
                                 const std::vector<std::string>& names)
{
    // Callers may pass an empty list, so they need not check whether there is anything to report.
    if (names.empty())
        return;
    std::string list;
    // Joins the names with commas, as in "E1, E2".
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    const char* plyName = GetItemStringVar(VRP_Name, ply);
    AppMessage(nullptr,
               "Ply \"%s\" at %s: the ply's data environments do not determine %s (too few conditions, "
               "conditions on one line or coinciding). These values stay undefined.",
               plyName != nullptr && plyName != NullText ? plyName : "", ConditionText(temperature, moisture).c_str(),
               list.c_str());
}

// Returns the first match in the child order of the case's plies, or null when there is no current
// case. It serves to give a generated environment the name already used for that condition.
Handle FindEnvironmentInCasePlies(double temperature, double moisture)
{
    for (Handle ply = CurrentCase != nullptr ? FirstChild(CurrentCase) : nullptr; ply != nullptr; ply = ply->next)
        if (ply->type == IT_PLY)
            if (Handle environment = FindPlyEnvironment(ply, temperature, moisture))
                return environment;
    return nullptr;
}

// Makes a new environment without looking for an existing one, which is up to the caller. It also
// records the condition on the ply itself. The environment is returned even if some or all of its
// values stay undefined.
Handle CreateInterpolatedPlyEnvironment(Handle ply, double temperature, double moisture,
                                        std::vector<std::string>* undetermined)
{
    if (!IsOfType(ply, IT_PLY))
        return nullptr;
    Handle environment = AllocItem(IT_PLYENVIRON);
    if (environment == nullptr)
        return nullptr;
    // Looked up before the new environment joins the ply, so the search cannot find the item being
    // made.
    Handle namesake = FindEnvironmentInCasePlies(temperature, moisture);
    const char* name = namesake != nullptr ? GetItemStringVar(VRPV_Name, namesake) : nullptr;
    SetItemStringVar(VRPV_Name, environment, name != nullptr && name != NullText ? name : GENERATED_NAME);
    SetItemDoubleVar(temperature, VRP_Env_Temp, ply);
    SetItemDoubleVar(moisture, VRP_Env_Moist, ply);
    SetItemDoubleVar(temperature, VRPV_temperature, environment);
    SetItemDoubleVar(moisture, VRPV_moisture, environment);
    SetItemIntVar(VRPV_type, 1, environment);

    const std::vector<Handle> sources = DataEnvironments(ply);
    int vars[EnvironmentValueCount];
    // The targets serve both for reading the data environments and for writing the new one.
    // PlyEnvironmentsHaveData uses the same mapping.
    for (int v = 0; v < EnvironmentValueCount; ++v)
        vars[v] = GetRedirectionTarget(PlyNativeVars[v]);
    std::vector<std::string> names;
    // The sources appear twice because an environment holds both the values and the condition they
    // belong to; for strength sets the two lists differ.
    InterpolateVars(environment, vars, EnvironmentValueCount, sources, sources, temperature, moisture, -1,
                    &names);
    AppendChildItem(ply, environment);
    ReportOrCollect(ply, temperature, moisture, names, undetermined);
    return environment;
}

// Adds one set of type 1 (first failure) and one of type 0 (ultimate) to the environment, each
// interpolated only from sets of the same name and type. Existing sets are not checked for, so the
// caller must do that first.
void CreateInterpolatedStrengthSets(Handle environment, const char* name, Handle ply,
                                    std::vector<std::string>* undetermined)
{
    if (!IsOfType(environment, IT_PLYENVIRON) || !IsOfType(ply, IT_PLY))
        return;
    if (name == nullptr || name == NullText)
        name = NOMINAL_NAME;
    const std::string setName = name; // the name may live in a set of this environment
    SetItemStringVar(VRPV_StrengthSetName, environment, setName.c_str());
    const double temperature = GetItemDoubleVar(VRPV_temperature, environment);
    const double moisture = GetItemDoubleVar(VRPV_moisture, environment);
    const std::vector<Handle> environments = DataEnvironments(ply);
    // Relies on the allowables having consecutive variable numbers from VRSS_e1c to VRSS_is6, as
    // StrengthSetHasData does.
    constexpr int AllowableCount = VRSS_is6 - VRSS_e1c + 1;
    int vars[AllowableCount];
    for (int v = 0; v < AllowableCount; ++v)
        vars[v] = VRSS_e1c + v;
    std::vector<std::string> names;
    for (int type : {1, 0}) {
        Handle set = AllocItem(IT_STRESSSET);
        if (set == nullptr)
            continue;
        SetItemIntVar(VRSS_Type, type, set);
        SetItemStringVar(VRSS_Name, set, setName.c_str());
        std::vector<Handle> sources;
        for (Handle source : environments)
            sources.push_back(LastStrengthSet(source, setName.c_str(), type));
        InterpolateVars(set, vars, AllowableCount, sources, environments, temperature, moisture, type, &names);
        AppendChildItem(environment, set);
    }
    ReportOrCollect(ply, temperature, moisture, names, undetermined);
}

// Reuses the ply's environment at the condition or generates one, makes sure it has the wanted
// strength set, selects that set by name, and then resolves the ply's allowables. Returns null for
// an item that is not a ply, when the environment cannot be allocated, or when none is found and
// both coordinates are undefined.
Handle FindOrCreatePlyEnvironment(Handle ply, const char* strengthSetName, double temperature,
                                  double moisture)
{
    if (!IsOfType(ply, IT_PLY))
        return nullptr;
    const char* name = strengthSetName != nullptr && strengthSetName != NullText ? strengthSetName : NOMINAL_NAME;
    std::vector<std::string> undetermined;
    Handle environment = FindPlyEnvironment(ply, temperature, moisture);
    if (environment != nullptr) {
        // The ply takes the condition stored in the environment found, not the one asked for.
        SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, environment), VRP_Env_Temp, ply);
        SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, environment), VRP_Env_Moist, ply);
        // Testing type 1 alone decides for both types, since the call below creates the pair
        // together.
        if (LastStrengthSet(environment, name, 1) == nullptr)
            CreateInterpolatedStrengthSets(environment, name, ply, &undetermined);
    } else {
        // One defined coordinate is enough to go on, though InterpolatePlyValue then sets no
        // values.
        if (!Defined(temperature) && !Defined(moisture))
            return nullptr;
        environment = CreateInterpolatedPlyEnvironment(ply, temperature, moisture, &undetermined);
        if (environment == nullptr)
            return nullptr;
        CreateInterpolatedStrengthSets(environment, name, ply, &undetermined);
    }
    SetItemStringVar(VRPV_StrengthSetName, environment, name);
    // Comes after both creation steps, so their names appear in a single message; an empty list
    // reports nothing.
    ReportUndeterminedPlyValues(ply, temperature, moisture, undetermined);
    // The allowables resolve through their parent ply, so the user's current
    // ply stays as it is (an analysis passes copies of plies here).
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_STRESS)
            ResolvePlyStressType(child);
    return environment;
}

// One defined allowable is enough for 1. Null or an item of another type gives 0.
int StrengthSetHasData(Handle set)
{
    if (!IsOfType(set, IT_STRESSSET))
        return 0;
    for (int var = VRSS_e1c; var <= VRSS_is6; ++var)
        if (Defined(GetItemDoubleVar(var, set)))
            return 1;
    return 0;
}

// Looks at the environments' own values and at their strength sets, and stops at the first defined
// one. Generated environments count as well, because VRPV_type is not tested here.
int PlyEnvironmentsHaveData(Handle ply)
{
    if (!IsOfType(ply, IT_PLY))
        return 0;
    for (Handle environment = FirstChild(ply); environment != nullptr; environment = environment->next) {
        if (environment->type != IT_PLYENVIRON)
            continue;
        for (int v = 0; v < EnvironmentValueCount; ++v)
            if (Defined(GetItemDoubleVar(GetRedirectionTarget(PlyNativeVars[v]), environment)))
                return 1;
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
            if (StrengthSetHasData(set))
                return 1;
    }
    return 0;
}
