// The reader of XML exchange files: the document is parsed and checked
// whole, its objects are built apart from the case, and only a document
// that could be read entirely is put into the case.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"
#include "casefile/xmlexchange_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <expat.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

enum XmlElement : int {
    XE_OBJECT, XE_EVAR, XE_TABLE, XE_FIELDS, XE_FIELD, XE_CDATA, XE_TD, XE_TR, XE_ROOT,
    XE_LENGTH, XE_FORCE, XE_TEMPERATURE, XE_UNITS, XE_COUNT
};

// Indexed by XmlElement, so both lists must keep the same order. The names are compared without
// regard to case, which is why the writer's upper-case tags match.
const char* const ElementNames[XE_COUNT] = {"object", "evar",   "table",  "fields", "field",       "cdata", "td",
                                            "tr",     "korvan-xml", "length", "force", "temperature", "units"};

void NormaliseLaminateLayerAngles();

// Deeper documents are refused; the writer's deepest is a case's ply's
// environment's strength set's table element.
constexpr int MaxNesting = 64;

// One element of the parsed document. A node owns its children, so releasing the root releases the
// tree, and the line is kept for refusals raised long after parsing.
struct XmlNode {
    int element = -1;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlNode>> children;

    // Returns the first attribute with the name, ignoring case, or null. The pointer leads into
    // the node and lasts no longer than the tree.
    const std::string* Attribute(const char* name) const
    {
        for (const auto& [key, value] : attributes)
            if (strcasecmp(key.c_str(), name) == 0)
                return &value;
        return nullptr;
    }
};

// A refusal of the document: what, at which line, in which element.
struct XmlFault {
    // An empty text here means that there is no fault; the parser relies on that to tell whether a
    // refusal has already been recorded.
    std::string what;
    int line = 0;
    std::string element; // "<name attribute = value ...>", or empty
};

// The element as a refusal shows it.
std::string DescribeElement(const XmlNode* node);

// Text in other elements is dropped, which gets rid of the line breaks and indentation between
// tags.
bool HoldsText(int element)
{
    return element == XE_EVAR || element == XE_TD || element == XE_LENGTH || element == XE_FORCE ||
           element == XE_TEMPERATURE;
}

// Turns a document into a tree of XmlNode through expat's callbacks. It serves one Parse call, and
// the fault it reports into belongs to the caller and must outlive it.
class XmlParser {
public:
    explicit XmlParser(XmlFault& fault) : fault_(fault) {}

    std::unique_ptr<XmlNode> Parse(const std::string& document)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (parser == nullptr) {
            fault_.what = "out of memory";
            return nullptr;
        }
        parser_ = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, Start, End);
        XML_SetCharacterDataHandler(parser, Characters);
        XML_SetStartDoctypeDeclHandler(parser, Doctype);
        const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
        // When a callback has called Stop, XML_Parse fails as well, but merely with "aborted".
        // Expat's own message is therefore taken only if no reason was recorded before.
        if (!parsed && fault_.what.empty()) {
            fault_.what = XML_ErrorString(XML_GetErrorCode(parser));
            fault_.line = static_cast<int>(XML_GetCurrentLineNumber(parser));
        }
        XML_ParserFree(parser);
        // A tree built up to the point of a fault is not handed out; it goes with the parser
        // object.
        if (!fault_.what.empty() || root_ == nullptr)
            return nullptr;
        return std::move(root_);
    }

private:
    void Stop(const std::string& what)
    {
        // The first reason is kept, because expat may still deliver a callback or two after being
        // stopped. The element recorded is the open one around the trouble, not the refused
        // element itself.
        if (fault_.what.empty()) {
            fault_.what = what;
            fault_.line = static_cast<int>(XML_GetCurrentLineNumber(parser_));
            fault_.element = DescribeElement(stack_.empty() ? nullptr : stack_.back());
        }
        XML_StopParser(parser_, XML_FALSE);
    }

    // This callback comes before the declarations inside the document type are read, so parsing
    // ends before an entity of the document's own can be defined.
    static void Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<XmlParser*>(data)->Stop("a document type declaration is not allowed");
    }

    static void Start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<XmlParser*>(data);
        int element = -1;
        for (int i = 0; i < XE_COUNT; ++i)
            if (strcasecmp(name, ElementNames[i]) == 0)
                element = i;
        if (element < 0 || element == XE_CDATA) {
            self->Stop(std::string("unknown element ") + name);
            return;
        }
        // The document element counts as the first level, so 64 elements may be open at once and
        // the 65th is refused. This also bounds the recursion of the import and of the tree's
        // destruction.
        if (static_cast<int>(self->stack_.size()) >= MaxNesting) {
            self->Stop("elements nested too deeply");
            return;
        }
        // The two sides differ in exactly two cases: a document element with others already open,
        // or another element with none open. One comparison therefore covers both rules.
        if ((element == XE_ROOT) != self->stack_.empty()) {
            self->Stop(element == XE_ROOT ? "a nested document element" : "no document element");
            return;
        }
        auto node = std::make_unique<XmlNode>();
        node->element = element;
        node->line = static_cast<int>(XML_GetCurrentLineNumber(self->parser_));
        for (int i = 0; attributes[i] != nullptr; i += 2)
            node->attributes.emplace_back(attributes[i], attributes[i + 1]);
        // The plain pointer stays valid on the stack after ownership moves into the tree: the
        // nodes live on the heap, and growing a children vector moves only their owning pointers.
        XmlNode* raw = node.get();
        if (self->stack_.empty())
            self->root_ = std::move(node);
        else
            self->stack_.back()->children.push_back(std::move(node));
        self->stack_.push_back(raw);
    }

    static void End(void* data, const XML_Char*)
    {
        auto* self = static_cast<XmlParser*>(data);
        // The stack can be empty here: if the outermost element is refused in Start without being
        // pushed, expat may still report its end.
        if (!self->stack_.empty())
            self->stack_.pop_back();
    }

    // Expat may deliver one run of text in several pieces, for instance around a character
    // reference, so the pieces are appended. The text is not null-terminated, hence the length.
    static void Characters(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<XmlParser*>(data);
        if (!self->stack_.empty() && HoldsText(self->stack_.back()->element))
            self->stack_.back()->text.append(text, static_cast<size_t>(length));
    }

    XmlFault& fault_;
    XML_Parser parser_ = nullptr;
    std::unique_ptr<XmlNode> root_;
    std::vector<XmlNode*> stack_;
};

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The three texts FormatXmlDouble writes in place of a number. Callers test for them before
// ParseDouble, which would refuse them as bad numbers.
bool IsMarker(const std::string& text)
{
    return text == "-" || text == "INF." || text == "CRIT.";
}

// The whole text as a finite double.
bool ParseDouble(const std::string& text, double& value)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Trailing characters refuse the text, so "1.5x" fails. The words for infinity and NaN that
    // strtod accepts fail the finite test, and results out of range fail by errno. The output is
    // overwritten even when the answer is false.
    value = strtod(trimmed.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value) && errno != ERANGE;
}

bool ParseInt(const std::string& text, int& value)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(trimmed.c_str(), &end, 10);
    // A long can be wider than 32 bits, so the range is checked separately from errno. The output
    // is left alone on failure, and "12.0" is refused because of its remainder.
    if (end == nullptr || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// "YYYYMMDD hh:mm:ss" in local time.
bool ParseTime(const std::string& text, int64_t& seconds)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const std::string trimmed = Trimmed(text);
    // The extra %c catches a trailing character: a seventh conversion makes the count differ from
    // 6. The length test also refuses shorter forms that sscanf would take, such as single-digit
    // hours.
    if (trimmed.size() != 17 ||
        sscanf(trimmed.c_str(), "%4d%2d%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
        return false;
    if (year < 1900 || year > 2106 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1, mktime works out itself whether daylight saving time applies. It also carries over
    // what the range checks let through: hour 24 becomes the following midnight, and day 31 of a
    // 30-day month the first of the next.
    local.tm_isdst = -1;
    seconds = static_cast<int64_t>(mktime(&local));
    return true;
}

// 1 when a unit category of the variable's quantity has a unit with the label.
bool IsUnitOf(int var, const std::string& label)
{
    const int quantity = GetVarQuantity(var);
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        const UnitCategory& category = UnitCategories[row];
        if (category.quantity != quantity || category.units == nullptr)
            continue;
        for (const UnitEntry* unit = category.units; unit->label != nullptr; ++unit)
            if (label == unit->label)
                return true;
    }
    return false;
}

// The seven FE scale variables of the options item, restored and applied
// again when the import ends, whatever its outcome.
class ScaleGuard {
public:
    // Setting up the scales here means that a document without a unit block is read in the scales
    // the options item already has.
    ScaleGuard() : options_(GetCurrentItem(IT_GENERAL)), serial_(GetItemSerial(options_))
    {
        for (size_t i = 0; i < Vars.size(); ++i)
            saved_[i] = options_ ? GetItemDoubleVar(Vars[i], options_) : DBL_MAX;
        SetupFEUnitScales();
    }
    ~ScaleGuard()
    {
        // The import can replace whole objects, so the serial confirms that the handle still
        // stands for the same options item before it is written to.
        if (options_ != nullptr && IsLiveItem(options_, serial_))
            for (size_t i = 0; i < Vars.size(); ++i)
                SetItemDoubleVarDirect(saved_[i], Vars[i], options_);
        SetupFEUnitScales();
    }
    Handle options() const { return options_; }

    static constexpr std::array<int, 7> Vars = {VRG_fescale_force,   VRG_fescale_length,   VRG_fescale_mass,
                                                VRG_fescale_modulus, VRG_fescale_Tscale,   VRG_fescale_Toffset,
                                                VRG_fescale_heatPower};

private:
    // Must be declared before serial_, whose initialiser reads it; members are initialised in the
    // order of declaration.
    Handle options_;
    uint64_t serial_;
    std::array<double, 7> saved_{};
};

// The index-identified types: their objects are named by an identifying
// variable in the "id" attribute.
int IndexIdentityVar(int type)
{
    switch (type) {
    case IT_LAYER: return VRY_Index;
    case IT_STRESS: return VRS_Type;
    case IT_ELEMENT: return VRGE_ID;
    case IT_NODE: return VRGN_ID;
    case IT_LOADPART: return VRD_Part;
    case IT_LAMRES: return VRL_theta;
    case IT_BEAMLOAD: return VRB_a;
    case IT_FLAYER: return VRY_FIndex;
    case IT_STRESSSET: return VRSS_ID;
    case IT_PLYENVIRON: return VRPV_ID;
    case IT_PLYINTERFACE: return VRPI_index;
    default: return 0;
    }
}

// A top-level object of the document and the object of the case it takes
// the place of (null: it is added).
struct NewObject {
    // Belongs to the import until Apply sets it to null; the XmlImport destructor frees what is
    // left.
    Handle item;
    Handle replaced;
    // Taken when the element is read. It lets Apply tell whether the replaced handle still stands
    // for the same object.
    uint64_t replacedSerial;
};

// Works in three steps that must keep their order: Walk builds the objects apart from the case,
// ConfirmReplacements asks about them, and Apply puts them in. If it ends before Apply, the
// destructor discards what was built.
class XmlImport {
public:
    XmlImport(int flags, Handle options) : flags_(flags), options_(options) {}
    ~XmlImport()
    {
        // Whatever was built and not put into the case goes.
        for (const NewObject& object : objects_)
            if (object.item != nullptr)
                FreeItem(object.item);
    }

    // Elements are handled in document order, and values are converted as they are read. A unit
    // block therefore governs the objects after it and not those before it.
    bool Walk(const XmlNode& root)
    {
        for (const auto& child : root.children) {
            if (child->element == XE_UNITS) {
                if (!Units(*child))
                    return false;
            } else if (child->element == XE_OBJECT) {
                if (!Object(*child, nullptr))
                    return false;
            } else {
                return Fail("unexpected element", child.get());
            }
        }
        return true;
    }

    const XmlFault& fault() const { return fault_; }
    bool empty() const { return objects_.empty(); }

    // Lets the person confirm the objects of the case that the import will
    // replace and those that use them; false when a note was declined.
    bool ConfirmReplacements() const
    {
        Array* items = CreateArray(0, SK_HND_TBL);
        // An index equal to the count appends. Case objects are left out of the note, while newly
        // added objects are included along with the replacing ones.
        for (const NewObject& object : objects_)
            if (object.item != nullptr && object.item->type != IT_CASE)
                SetHandleArrayElem(items->count, items, object.item);
        const bool confirmed = ShowImportConflictNote(items) != 0;
        DeleteArray(&items);
        return confirmed;
    }

    // Puts the built objects into the case; nothing can fail any more.
    void Apply()
    {
        // The users of the replaced objects are collected before the first replacement, while the
        // old objects are still in place to be traced.
        Array* dependents = CreateArray(0, SK_HND_TBL);
        for (const NewObject& object : objects_)
            if (object.replaced != nullptr && object.item->type != IT_CASE)
                SetHandleArrayElem(dependents->count, dependents, object.replaced);
        // The replaced objects fill the front of the array and CollectDependentItems adds to it,
        // so entries from this index on are the users.
        const int replacedCount = dependents->count;
        CollectDependentItems(dependents);
        std::vector<std::pair<Handle, uint64_t>> users;
        for (int i = replacedCount; i < dependents->count; ++i) {
            Handle user = GetHandleArrayElem(dependents, i);
            // A user may itself be replaced further down, so its serial is kept and checked again
            // before it is marked.
            users.emplace_back(user, GetItemSerial(user));
        }
        DeleteArray(&dependents);

        std::vector<Handle> placed;
        for (NewObject& object : objects_) {
            Handle item = object.item;
            // Gives up ownership before the item enters the case; otherwise the destructor would
            // free an object the case now holds.
            object.item = nullptr;
            if (item->type == IT_CASE) {
                Handle old = object.replaced != nullptr ? object.replaced : CurrentCase;
                ReplaceItem(item, old);
                SetCurrentItemOnly(item);
            } else if (object.replaced != nullptr && IsLiveItem(object.replaced, object.replacedSerial)) {
                SetCurrentItem(object.replaced);
                ReplaceItem(item, object.replaced);
            } else {
                AppendChildItem(CurrentCase, item);
            }
            placed.push_back(item);
        }
        for (const auto& [user, serial] : users)
            if (IsLiveItem(user, serial)) {
                // MarkItemChanged is given a type and no item, so the user has to be the current
                // item first.
                SetCurrentItem(user);
                MarkItemChanged(user->type);
            }
        const int64_t now = time(nullptr);
        for (Handle item : placed)
            StampNewItems(item, now);
        // Bit 64 leaves the new plies unfinalised. The step comes ahead of the laminates, whose
        // ply references and layers are rebuilt next.
        if ((flags_ & 64) == 0)
            for (Handle item : placed)
                ForEachOfType(item, IT_PLY, [](Handle ply) { FinalizeNewPly(ply); });
        for (Handle item : placed)
            ForEachOfType(item, IT_LAMINATE, [](Handle laminate) {
                // Neither rebuild function takes an item, so the laminate is made current for
                // them.
                SetCurrentItem(laminate);
                LamRebuildPlyRefs();
                RebuildLaminateLayers(1, 0);
            });
        const int savedContext = CaseReadContext;
        // The context is set just for the post-processing and put back afterwards, so that later
        // code finds the value it had.
        CaseReadContext = 4;
        ReadCase_PostProcess();
        CaseReadContext = savedContext;
        // Comes last so that it also covers layers rebuilt or changed by the steps above. It goes
        // through the whole current case, not just the imported objects.
        NormaliseLaminateLayerAngles();
    }

private:
    template <typename Visit>
    static void ForEachOfType(Handle item, int type, Visit visit)
    {
        // The item is visited before its children are read, so a visitor may rebuild the children
        // and the walk follows the new list. It must not free the item itself, whose next link is
        // still needed.
        if (item->type == type)
            visit(item);
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            ForEachOfType(child, type, visit);
    }

    static void StampNewItems(Handle item, int64_t now)
    {
        const int timeVar = GetItemIdentVar(item->type, IDENT_TIME);
        // A time given in the document is kept; only values of 0 or less are filled. The owner
        // test passes over a time variable that belongs to another type.
        if (timeVar > 0 && GetVarDef(timeVar)->ownerType == item->type && GetItemTimeVar(timeVar, item) <= 0)
            SetItemTimeVar(timeVar, item, now);
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            StampNewItems(child, now);
    }

    // Returns false so that a caller can refuse and leave in one statement. Each caller passes the
    // false on, so the first refusal ends the walk.
    bool Fail(const std::string& what, const XmlNode* node)
    {
        fault_.what = what;
        fault_.element = DescribeElement(node);
        fault_.line = node != nullptr ? node->line : 0;
        return false;
    }

    bool Units(const XmlNode& units)
    {
        Handle options = options_;
        for (const auto& child : units.children) {
            const std::string text = Trimmed(child->text);
            if (child->element == XE_LENGTH) {
                static const std::pair<const char*, double> Lengths[] = {{"m", 1.0}, {"mm", 1000.0}, {"in", 39.37007874015748}};
                if (!SetScale(Lengths, text, VRG_fescale_length))
                    return Fail("unknown length unit " + text, child.get());
            } else if (child->element == XE_FORCE) {
                // The labels are case-sensitive of necessity: "MN" and "mN" differ by a factor of
                // 1e9.
                static const std::pair<const char*, double> Forces[] = {
                    {"MN", 1e-6}, {"kN", 0.001}, {"N", 1.0}, {"mN", 1000.0}, {"lbf", 0.22480894311287594}};
                if (!SetScale(Forces, text, VRG_fescale_force))
                    return Fail("unknown force unit " + text, child.get());
            } else if (child->element == XE_TEMPERATURE) {
                static const struct {
                    const char* name;
                    double scale, offset;
                } Temperatures[] = {{"K", 1.0, -273.15}, {"C", 1.0, 0.0}, {"F", 1.8, -32.0}, {"R", 1.8, -491.67}};
                bool known = false;
                for (const auto& row : Temperatures)
                    if (text == row.name && options != nullptr) {
                        SetItemDoubleVarDirect(row.scale, VRG_fescale_Tscale, options);
                        SetItemDoubleVarDirect(row.offset, VRG_fescale_Toffset, options);
                        known = true;
                    }
                if (!known)
                    return Fail("unknown temperature unit " + text, child.get());
            } else {
                return Fail("unexpected element in the unit block", child.get());
            }
        }
        // The remaining scales follow from length, force and temperature. For mm, N and C they
        // become 1000 / 1 = 1000 for mass, 1 / 1000² = 1e-6 for modulus and 1 / 1000 = 0.001 for
        // heat. A unit the block does not give keeps its current scale.
        if (options != nullptr) {
            auto scale = [&](int var) {
                const double value = GetItemDoubleVar(var, options);
                return value >= RF_CRIT ? 1.0 : value;
            };
            const double length = scale(VRG_fescale_length), force = scale(VRG_fescale_force);
            const double tScale = scale(VRG_fescale_Tscale);
            SetItemDoubleVarDirect(tScale == 1.0 ? 1.0 / length : 0.000947813 / (length * tScale),
                                   VRG_fescale_heatPower, options);
            SetItemDoubleVarDirect(length / force, VRG_fescale_mass, options);
            SetItemDoubleVarDirect(force / (length * length), VRG_fescale_modulus, options);
        }
        // Puts the new scales into effect before the next object's values are converted.
        SetupFEUnitScales();
        return true;
    }

    template <size_t N>
    bool SetScale(const std::pair<const char*, double> (&units)[N], const std::string& text, int var)
    {
        for (const auto& [name, value] : units)
            if (text == name) {
                if (options_ != nullptr)
                    SetItemDoubleVarDirect(value, var, options_);
                return true;
            }
        return false;
    }

    // The existing object of the identification among the children of the
    // parent (the current case for a top-level object; open cases for a case).
    static Handle Existing(Handle parent, int type, const std::string& name, const XmlNode& node, bool& badId)
    {
        badId = false;
        if (type == IT_CASE) {
            for (Handle item = CaseList; item != nullptr; item = item->next)
                if (VarIsName(VRC_Name, item, name.c_str()))
                    return item;
            // The current case is tested separately in case it is not in the list of cases.
            return CurrentCase != nullptr && VarIsName(VRC_Name, CurrentCase, name.c_str()) ? CurrentCase : nullptr;
        }
        if (parent == nullptr)
            return nullptr;
        if (const int idVar = IndexIdentityVar(type)) {
            const std::string* id = node.Attribute("id");
            if (id == nullptr) {
                badId = true;
                return nullptr;
            }
            double value = 0;
            int number = 0;
            const bool isDouble = GetVarStorageKind(idVar) == SK_DOUBLE;
            if (isDouble ? !ParseDouble(*id, value) : !ParseInt(*id, number)) {
                badId = true;
                return nullptr;
            }
            for (Handle child = FirstChild(parent); child != nullptr; child = child->next) {
                if (child->type != type)
                    continue;
                // Double ids have been through text and may have been typed by hand, so they match
                // within a tolerance; integer ids must be equal.
                if (isDouble ? std::fabs(GetItemDoubleVar(idVar, child) - value) <= DOUBLE_KEY_TOLERANCE
                             : GetItemIntVar(child, idVar) == number)
                    return child;
            }
            return nullptr;
        }
        const int nameVar = GetItemIdentVar(type, IDENT_NAME);
        for (Handle child = FirstChild(parent); child != nullptr && nameVar != 0; child = child->next)
            if (child->type == type && VarIsName(nameVar, child, name.c_str()))
                return child;
        return nullptr;
    }

    // Gives a new object the identity Existing would look for. Index-identified types take the id
    // and ignore the name, and a double id is stored without unit conversion, just as the writer
    // puts it out.
    static void SetIdentification(Handle item, const std::string& name, const XmlNode& node)
    {
        if (const int idVar = IndexIdentityVar(item->type)) {
            const std::string* id = node.Attribute("id");
            double value = 0;
            int number = 0;
            if (GetVarStorageKind(idVar) == SK_DOUBLE && ParseDouble(*id, value))
                SetItemDoubleVarDirect(value, idVar, item);
            else if (GetVarStorageKind(idVar) == SK_INT && ParseInt(*id, number))
                SetItemIntVar(idVar, number, item);
            return;
        }
        if (const int nameVar = GetItemIdentVar(item->type, IDENT_NAME))
            SetItemStringVar(nameVar, item, name.c_str());
    }

    // A copy of an existing object that changes nothing in the case: the
    // stiffener a plate's copy brings along is dropped again, and the copy
    // keeps the plate's own stiffener.
    static Handle CopyDetached(Handle existing)
    {
        // Copying a plate may append a cross-section to the current case. Comparing the last child
        // before and after the copy shows whether that happened.
        Handle lastBefore = CurrentCase != nullptr ? LastChild(CurrentCase) : nullptr;
        Handle copy = CopyItem(existing);
        Handle last = CurrentCase != nullptr ? LastChild(CurrentCase) : nullptr;
        if (copy != nullptr && existing->type == IT_PLATE && last != lastBefore && last != nullptr &&
            last->type == IT_CROSSEC) {
            UnlinkChildItem(last);
            FreeItem(last);
            // The copy may refer to the cross-section just freed, so its stiffener is set back to
            // the one the original plate names.
            SetItemStringVar(VRT_Stiffener, copy, GetItemStringVar(VRT_Stiffener, existing));
        }
        return copy;
    }

    // An OBJECT element under `parent` (null: a top-level object).
    bool Object(const XmlNode& node, Handle parent)
    {
        const std::string* otype = node.Attribute("otype");
        // The first three characters of the type name are skipped in the lookup, so an otype of
        // three characters or fewer is undefined.
        const int type = otype != nullptr && otype->size() > 3 ? GetItemTypeByName(otype->c_str() + 3) : -1;
        if (type < 0 || ItemTypes[type].itemSize == 0)
            return Fail("undefined object type " + (otype ? *otype : std::string()), &node);
        const std::string* nameAttribute = node.Attribute("name");
        const std::string name = nameAttribute != nullptr ? *nameAttribute : "";
        if (type == IT_CASE && (parent != nullptr || name.find_first_of("/\\") != std::string::npos))
            return Fail(parent != nullptr ? "a case inside an object" : "a case object names a file", &node);
        if (type != IT_CASE) {
            const int parentType = ItemTypes[type].parentType;
            // A top-level object must be of a type that belongs directly in a case. Inside another
            // object, a parent type of 0 leaves the parent free; otherwise the parent must be of
            // that type or list this one among its child types.
            if (parent == nullptr ? parentType != IT_CASE
                                  : parentType != 0 && parentType != parent->type && !IsChildTypeOf(type, parent->type))
                return Fail("undefined parent object type", &node);
        }
        const bool replace = (flags_ & XML_IMPORT_REPLACE) != 0;
        bool badId = false;
        // Inside an object this document made, every element is a new child.
        Handle searched = parent != nullptr ? (made_.count(parent) != 0 ? nullptr : parent)
                                            : (type == IT_CASE ? nullptr : CurrentCase);
        Handle existing = type == IT_CASE || searched != nullptr ? Existing(searched, type, name, node, badId) : nullptr;
        // Called for the id check alone; its result is dropped. SetIdentification reads the id
        // attribute without testing it, so a child of a new parent has to be checked here first.
        if (searched == nullptr && type != IT_CASE && IndexIdentityVar(type) != 0)
            Existing(parent, type, name, node, badId);
        if (badId)
            return Fail("undefined attribute <id> value", &node);
        Handle item = nullptr;
        if (parent == nullptr) {
            // Two elements for the same existing object would leave Apply with two replacements
            // for one place. The null test keeps newly added objects from matching one another.
            for (const NewObject& object : objects_)
                if (object.replaced != nullptr && object.replaced == existing)
                    return Fail("an object stands twice in the document", &node);
            item = existing != nullptr && !replace ? CopyDetached(existing) : AllocItem(type);
            if (item == nullptr)
                return Fail("Invalid object definition", &node);
            // A copy already has its identity and stays out of made_, so that its children are
            // searched and merged. A new object goes in, and its elements all become new children.
            if (existing == nullptr || replace) {
                SetIdentification(item, name, node);
                made_.insert(item);
            }
            // Recorded before the contents are read, so that the destructor frees the object if
            // something inside it is refused.
            objects_.push_back({item, existing, existing != nullptr ? GetItemSerial(existing) : 0});
        } else if (existing != nullptr && !replace) {
            // Changing this object in place does not touch the case, because the parent belongs to
            // a detached copy.
            item = existing;
        } else {
            item = AllocItem(type);
            if (item == nullptr)
                return Fail("Invalid object definition", &node);
            SetIdentification(item, name, node);
            made_.insert(item);
            if (existing != nullptr) {
                InsertChildItem(parent, item, existing);
                UnlinkChildItem(existing);
                FreeItem(existing);
            } else {
                AppendChildItem(parent, item);
            }
        }
        for (const auto& child : node.children) {
            if (child->element == XE_EVAR) {
                if (!Variable(*child, item))
                    return false;
            } else if (child->element == XE_OBJECT) {
                if (!Object(*child, item))
                    return false;
            } else {
                return Fail("unexpected element in an object", child.get());
            }
        }
        return true;
    }

    static bool IsChildTypeOf(int type, int parentType)
    {
        const Array* children = ItemTypes[parentType].childTypes;
        for (int i = 0; children != nullptr && i < children->count; ++i)
            if (GetIntArrayElem(children, i) == type)
                return true;
        return false;
    }

    // The TD texts of a table variable's EVAR, in document order.
    static void CollectCells(const XmlNode& node, std::vector<const XmlNode*>& cells)
    {
        for (const auto& child : node.children) {
            if (child->element == XE_TD)
                cells.push_back(child.get());
            else if (child->element == XE_TABLE || child->element == XE_TR)
                CollectCells(*child, cells);
        }
    }

    bool Variable(const XmlNode& node, Handle item)
    {
        const std::string* nameAttribute = node.Attribute("name");
        const int var = nameAttribute != nullptr ? GetVarId(nameAttribute->c_str()) : -1;
        const VarDef* def = var > 0 ? GetVarDef(var) : nullptr;
        // The variable must belong to exactly this object's type; a known variable of another type
        // is refused as well.
        if (def == nullptr || def->ownerType != item->type)
            return Fail("Invalid variable definition", &node);
        const std::string* unit = node.Attribute("unit");
        if (unit != nullptr && !unit->empty() && !IsUnitOf(var, *unit))
            return Fail("unknown unit " + *unit, &node);
        // An empty unit attribute counts as none. The null then tells ConvertVarValue that the
        // document names no unit for this value.
        const char* unitName = unit != nullptr && !unit->empty() ? unit->c_str() : nullptr;
        const int kind = def->kind;
        if (!IsTableVar(var)) {
            for (const auto& child : node.children)
                if (child->element != XE_CDATA)
                    return Fail("unexpected element in a value", child.get());
            return Scalar(node, item, var, kind, unitName);
        }
        std::vector<const XmlNode*> cells;
        CollectCells(node, cells);
        // The cells replace the whole table instead of being laid over it, so a shorter table
        // leaves no old elements at its end, and an element without cells empties it.
        ClearItemTblVar(var, item);
        for (size_t k = 0; k < cells.size(); ++k)
            if (!Element(*cells[k], item, var, kind, static_cast<int>(k), unitName))
                return false;
        return true;
    }

    bool Scalar(const XmlNode& node, Handle item, int var, int kind, const char* unit)
    {
        const std::string& text = node.text;
        switch (kind) {
        case SK_DOUBLE: {
            // A marker leaves the variable as it is: the initial value in a new object, the
            // previous value in a merged one.
            if (IsMarker(Trimmed(text)))
                return true;
            double value = 0;
            if (!ParseDouble(text, value))
                return Fail("bad number " + Trimmed(text), &node);
            SetItemDoubleVar(ConvertVarValue(1, value, var, unit), var, item);
            return true;
        }
        case SK_INT: {
            if (GetVarQuantity(var) == 68) {
                // The label is passed untrimmed. A label that is not known is ignored and the
                // variable keeps its value, while a number that cannot be read refuses the
                // document.
                const int code = TextCodeFromLabel(var, text.c_str());
                if (code >= 0)
                    SetItemIntVar(var, code, item);
                return true;
            }
            int value = 0;
            if (!ParseInt(text, value))
                return Fail("bad integer " + Trimmed(text), &node);
            SetItemIntVar(var, value, item);
            return true;
        }
        case SK_TIME: {
            int64_t seconds = 0;
            if (!ParseTime(text, seconds))
                return Fail("bad time " + Trimmed(text), &node);
            SetItemTimeVar(var, item, seconds);
            return true;
        }
        case SK_STRING:
            SetItemStringVar(var, item, text.c_str());
            return true;
        default:
            return true;
        }
    }

    bool Element(const XmlNode& node, Handle item, int var, int kind, int k, const char* unit)
    {
        const std::string& text = node.text;
        switch (kind) {
        case SK_DBL_TBL: {
            double value = DBL_MAX;
            const std::string trimmed = Trimmed(text);
            // Here a marker has to be stored, since skipping it would leave a gap at index k. For
            // "-" the initial DBL_MAX stays; for a number, ParseDouble fills the value inside its
            // condition and the last branch converts it. The markers bypass the conversion.
            if (trimmed == "INF.")
                value = DBL_INF;
            else if (trimmed == "CRIT.")
                value = RF_CRIT;
            else if (trimmed != "-" && !ParseDouble(text, value))
                return Fail("bad number " + trimmed, &node);
            else if (trimmed != "-")
                value = ConvertVarValue(1, value, var, unit);
            SetItemDoubleTblVar(k, value, var, item);
            return true;
        }
        case SK_INT_TBL: {
            int value = 0;
            const int quantity = GetVarQuantity(var);
            if (quantity == 68 || quantity == 69) {
                const int code = TextCodeFromLabel(var, text.c_str());
                // An unknown label becomes code 0 instead of being skipped, so that each cell
                // fills its own index and later cells keep their places.
                value = code >= 0 ? code : 0;
            } else if (!ParseInt(text, value)) {
                return Fail("bad integer " + Trimmed(text), &node);
            }
            SetItemIntTblVarDirect(var, item, k, value);
            return true;
        }
        case SK_STR_TBL:
            SetItemStrTblVar(var, item, k, text.c_str());
            return true;
        default:
            return true;
        }
    }

    int flags_;
    Handle options_;
    std::vector<NewObject> objects_;
    std::unordered_set<Handle> made_; // the objects this document created
    XmlFault fault_;
};

// Shows the attributes as parsed, with character references already resolved, so the result is
// meant for a message and not for use as XML.
std::string DescribeElement(const XmlNode* node)
{
    if (node == nullptr)
        return "";
    std::string text = "<";
    text += ElementNames[node->element];
    for (const auto& [name, value] : node->attributes)
        text += " " + name + " = " + value;
    return text + ">";
}

std::string FaultText(const std::string& path, const XmlFault& fault)
{
    // The line is 0 when the fault has no element to point to.
    std::string text = "Xml error -- " + fault.what + "\n" + path + ":" + std::to_string(fault.line);
    if (!fault.element.empty())
        text += ": " + fault.element;
    return text;
}

// An angle brought into (-90, 90]; the symbolic angles 1000 and -1000 and
// markers stay.
double NormaliseAngle(double angle)
{
    // The symbolic values must be caught before the division: 1000 would leave 280 and come out as
    // -80, an ordinary angle.
    if (angle == 1000.0 || angle == -1000.0 || !std::isfinite(angle) || std::fabs(angle) >= RF_CRIT)
        return angle;
    // fmod keeps the sign of its argument, so the remainder lies between -360 and 360 and both
    // signs need branches. Examples are 135 to -45, 200 to 20, 300 to -60, and -90 to 90, since
    // the lower limit is excluded.
    const double r = std::fmod(angle, 360.0);
    if (r >= 0 && r <= 90)
        return r;
    if (r > 90 && r <= 270)
        return r - 180;
    if (r > 270)
        return r - 360;
    if (r > -90 && r < 0)
        return r;
    if (r > -270 && r <= -90)
        return r + 180;
    return r + 360;
}

// Every layer and lay-up angle of the laminates of the case into (-90, 90].
void NormaliseLaminateLayerAngles()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    for (Handle laminate = caseItem ? FirstChild(caseItem) : nullptr; laminate != nullptr; laminate = laminate->next) {
        if (laminate->type != IT_LAMINATE)
            continue;
        for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
            // The two layer types keep their angle in different variables; other children of the
            // laminate are passed over.
            const int var = layer->type == IT_LAYER ? VRY_Ltheta : layer->type == IT_FLAYER ? VRY_Ftheta : 0;
            if (var == 0)
                continue;
            const double angle = GetItemDoubleVar(var, layer);
            const double normal = NormaliseAngle(angle);
            // An angle already in range is not written again, so unaffected layers stay untouched.
            if (normal != angle)
                SetItemDoubleVarDirect(normal, var, layer);
        }
    }
}

} // namespace

// Returns 1 only when the objects were put into the case. A file that cannot be opened or is
// refused gives 0 with a message; a document without objects and a declined confirmation give 0
// silently.
int ImportXmlFile(const char* path, int flags)
{
    if (path == nullptr)
        return 0;
    std::string document;
    if (FILE* file = fopen(path, "rb")) {
        char block[4096];
        size_t read = 0;
        while ((read = fread(block, 1, sizeof block, file)) > 0)
            document.append(block, read);
        fclose(file);
    } else {
        AppMessage(nullptr, "Cannot open %s", path);
        return 0;
    }
    // Declared ahead of the import so that it is destroyed after it: the document's scales stay in
    // force until Apply has finished and leftover objects are freed, and each return below
    // restores them.
    ScaleGuard scales;
    XmlFault fault;
    std::unique_ptr<XmlNode> root = XmlParser(fault).Parse(document);
    if (root == nullptr) {
        // The text goes through "%s" because it quotes the document and the path, where a percent
        // sign would otherwise be taken as a format.
        AppMessage(nullptr, "%s", FaultText(path, fault).c_str());
        return 0;
    }
    XmlImport import(flags, scales.options());
    if (!import.Walk(*root)) {
        AppMessage(nullptr, "%s", FaultText(path, import.fault()).c_str());
        return 0;
    }
    if (import.empty())
        return 0;
    // A script or batch run asked for the import itself: only a person is
    // asked to confirm what it replaces.
    if (PersonCanAnswer() && !import.ConfirmReplacements())
        return 0;
    import.Apply();
    return 1;
}
