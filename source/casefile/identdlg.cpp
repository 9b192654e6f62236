// The identification dialog: an object's name composed from the keywords of
// the data bank's keyword file plus a free text, and its description keywords.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/app.h"
#include "gui/gui.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Composes an object's name from picked keywords and a free text, and stores it on the object
// together with a separate list of description keywords. RunIdentDlg opens the dialog and
// IdentDlgCallback turns its messages into calls: the init fills the controls and reads the
// keyword tree into State, the buttons edit the list boxes, and OK writes the result. The list
// boxes hold the working data, so the helpers read the rows, change the copy and refill the box. A
// tree row carries its depth as leading blanks, from which its node is found again. The object
// stays unchanged until OK.
constexpr int ComposedLabelId = 314;
constexpr int KeywordTreeId = 313;
constexpr int FreeTextId = 218;
constexpr int ToggleId = 219;
constexpr int IdListId = 106;
constexpr int AddIdId = 220;
constexpr int RemoveIdId = 221;
constexpr int AddDescId = 222;
constexpr int RemoveDescId = 223;
constexpr int DescListId = 224;
constexpr int HelpIdentification = 144;
// Blanks per tree level in a row's text. It has to stay above 1: a leaf has one more blank in
// place of a marker, and the division by RowIndent must drop it. A leaf at depth 1 has 4 blanks,
// and 4 / 3 still gives 1.
constexpr int RowIndent = 3;

// The CT_END row closes the table, so new controls go before it. The labels with id -1 are fixed
// captions that no code here looks up.
const ControlTemplate IdentControls[] = {
    {CT_LABEL, ComposedLabelId, "DLG_LABEL", 6, 6, 318, 10, 0, "(name)"},
    {CT_LABEL, -1, "DLG_LABEL", 6, 20, 150, 8, 0, "Keywords available"},
    {CT_LISTBOX, KeywordTreeId, "DLG_LIST", 6, 30, 150, 130, 0, nullptr},
    {CT_PUSHBUTTON, ToggleId, "DLG_BUTTON", 6, 164, 150, 14, 0, "Expand / Contract"},
    {CT_LABEL, -1, "DLG_LABEL", 164, 20, 160, 8, 0, "Identification string"},
    {CT_EDIT, FreeTextId, "DLG_EDIT", 164, 30, 160, 12, 0, nullptr},
    {CT_LABEL, -1, "DLG_LABEL", 164, 46, 110, 8, 0, "Keywords for identification"},
    {CT_LISTBOX, IdListId, "DLG_LIST", 164, 56, 110, 50, 0, nullptr},
    {CT_PUSHBUTTON, AddIdId, "DLG_BUTTON", 278, 56, 46, 14, 0, "Add"},
    {CT_PUSHBUTTON, RemoveIdId, "DLG_BUTTON", 278, 74, 46, 14, 0, "Remove"},
    {CT_LABEL, -1, "DLG_LABEL", 164, 110, 110, 8, 0, "Keywords for description"},
    {CT_LISTBOX, DescListId, "DLG_LIST", 164, 120, 110, 50, 0, nullptr},
    {CT_PUSHBUTTON, AddDescId, "DLG_BUTTON", 278, 120, 46, 14, 0, "Add"},
    {CT_PUSHBUTTON, RemoveDescId, "DLG_BUTTON", 278, 138, 46, 14, 0, "Remove"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 164, 182, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 219, 182, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 274, 182, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate IdentTemplates[] = {
    {"IDENTDLG", "Identification / Keywords", IdentControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The section of the keyword file of each item type.
struct KeywordSection {
    int type;
    const char* header;
};

// A type without a row here gets no tree from ReadKeywordTree. The header must equal the line in
// the keyword file exactly, brackets and case included.
constexpr KeywordSection KeywordSections[] = {
    {IT_FIBER, "[fiber]"},          {IT_MATRIX, "[matrix]"},         {IT_JOINT, "[bondedjoint]"},
    {IT_JOINTLOAD, "[bondedjointload]"}, {IT_MJOINT, "[mechanicaljoint]"}, {IT_PLY, "[ply]"},
    {IT_LAMINATE, "[laminate]"},    {IT_BEAM, "[beamload]"},         {IT_PLATE, "[plate]"},
    {IT_PLATELOAD, "[plateload]"},  {IT_LOADING, "[laminateload]"},  {IT_CROSSEC, "[beamcrossec]"},
    {IT_FEIMPORT, "[feimport]"},
};

// The open dialog's object type and keyword tree (one dialog at a time: it is
// modal).
struct IdentState {
    int type = 0;
    // Owned by the dialog: read in IdentDlgInit and released through FreeTree on a successful OK,
    // on Cancel and on close.
    Handle tree = nullptr;
};
IdentState State;

// Clearing the pointer keeps a later call from handing the same nodes to FreeItemList twice.
void FreeTree()
{
    FreeItemList(State.tree);
    State.tree = nullptr;
}

// Turns a missing text into "", because the result is compared with and appended to std::string,
// which must not be given null.
const char* KeywordOf(Handle node)
{
    const char* text = StoredText(VRG_Text, node);
    return text != nullptr ? text : "";
}

// Counts ' ' alone, so a tab ends the indent. For a text of nothing but blanks the result equals
// its size, which is why callers check it before they index with it.
int LeadingBlanks(const std::string& text)
{
    int n = 0;
    while (n < static_cast<int>(text.size()) && text[n] == ' ')
        ++n;
    return n;
}

std::vector<std::string> Rows(kvDialog* dialog, int id)
{
    kvWidget* list = AppGetControl(dialog, id);
    return list != nullptr ? DlgGetListStrings(list) : std::vector<std::string>();
}

// Fills the list with the rows and selects one (-1: none).
void SetRows(kvDialog* dialog, int id, const std::vector<std::string>& rows, int selected)
{
    kvWidget* list = AppGetControl(dialog, id);
    if (list == nullptr)
        return;
    // The box is refilled from scratch, so a caller that wants to keep a selection has to pass its
    // row.
    AppListBox_Clear(list);
    for (const std::string& row : rows)
        AppListBox_Insert(row.c_str(), list, -1);
    if (selected >= 0)
        AppListBox_Select(selected, list);
}

int SelectedRow(kvDialog* dialog, int id)
{
    kvWidget* list = AppGetControl(dialog, id);
    return list != nullptr ? AppListBox_GetSelectedRow(list) : -1;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter for characters above 127: std::tolower is undefined for a negative value
    // other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Inserts the text into the list at its selected row (row 0 when none is
// selected) unless a row holds it already, compared without regard to case.
// Returns the row it went to, or -1 when it was there.
int InsertUnique(kvDialog* dialog, int id, const std::string& text)
{
    std::vector<std::string> rows = Rows(dialog, id);
    for (const std::string& row : rows)
        if (SameIgnoringCase(row, text))
            return -1;
    int at = SelectedRow(dialog, id);
    if (at < 0 || at > static_cast<int>(rows.size()))
        at = 0;
    // The text goes in front of the selected row. With the closing blank row selected this
    // appends: "B" put into {"A", " "} at row 1 gives {"A", "B", " "}.
    rows.insert(rows.begin() + at, text);
    SetRows(dialog, id, rows, at);
    return at;
}

// The rows of the list up to the first row that begins with a blank, each
// followed by ';'.
std::string JoinRows(kvDialog* dialog, int id)
{
    std::string joined;
    for (const std::string& row : Rows(dialog, id)) {
        // This is the closing blank row that the dialog keeps at the end of both keyword lists; it
        // is a place to insert at and not a keyword.
        if (!row.empty() && row[0] == ' ')
            break;
        joined += row + ';';
    }
    return joined;
}

// Splits at ';' and drops empty tokens, so "A;;B;" gives "A" and "B". The result does not tell
// whether the text ended in ';', and FillIdentificationList checks that itself. Null gives no
// tokens.
std::vector<std::string> SplitTokens(const char* text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (*c != ';') {
            token += *c;
            continue;
        }
        if (!token.empty())
            tokens.push_back(token);
        token.clear();
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// Builds indent, marker and keyword. At depth 1 a node with children reads "   +UD" and a leaf "
// UD", the marker's place being a blank. IdentToggleKeyword changes the '+' to '-' in the row
// while the node is expanded.
std::string KeywordRow(Handle node, int depth)
{
    return std::string(RowIndent * depth, ' ') + (FirstChild(node) != nullptr ? '+' : ' ') + KeywordOf(node);
}

// The keyword of a row of the tree list: the text after its blanks and one
// marker '+' or '-'.
std::string KeywordOfRow(const std::string& row)
{
    size_t start = LeadingBlanks(row);
    if (start < row.size() && (row[start] == '+' || row[start] == '-'))
        ++start;
    return row.substr(start);
}

// Returns the first node, depth first, whose keyword is the text and whose
// parents bear the texts of the path, nearest first, and no more.
Handle FindKeywordNode(Handle list, const std::string& text, const std::vector<std::string>& path)
{
    // The list is one level of siblings; the recursion below takes each node's children before its
    // next sibling.
    for (Handle node = list; node != nullptr; node = node->next) {
        if (text == KeywordOf(node)) {
            Handle parent = node->parent;
            size_t i = 0;
            // Climbs from the node and along the path in step, as long as the keywords agree.
            while (parent != nullptr && i < path.size() && path[i] == KeywordOf(parent)) {
                parent = parent->parent;
                ++i;
            }
            // Both must be used up together. A path that is too short leaves a parent over, and
            // one that is too long leaves texts over, so the same keyword in another branch at a
            // different depth does not match.
            if (parent == nullptr && i == path.size())
                return node;
        }
        if (Handle found = FindKeywordNode(FirstChild(node), text, path))
            return found;
    }
    return nullptr;
}

// The node shown in the row of the tree list, found by the texts of the rows
// above it that are its ancestors. A collapsed row ('+') above it is never an
// ancestor; the row's own level is its depth.
Handle KeywordNodeOfRow(const std::vector<std::string>& rows, int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    // The level of a row above the selected one, counted from 1. The 999 puts a collapsed row
    // below any real level, so the loop skips it.
    auto level = [](const std::string& text) {
        const int blanks = LeadingBlanks(text);
        if (blanks < static_cast<int>(text.size()) && text[blanks] == '+')
            return 999;
        return blanks / RowIndent + 1;
    };
    // Worked out without the lambda, because the selected row may itself be collapsed and would
    // then get 999.
    int lastLevel = LeadingBlanks(rows[row]) / RowIndent + 1;
    std::vector<std::string> path;
    // Walks upwards and takes a row just when its level is lower than the last one taken. With
    // "-Carbon", "   -UD" and "       T300" and the last row selected, the levels are 1, 2 and 3,
    // and the path becomes "UD", "Carbon".
    for (int r = row - 1; r >= 0; --r) {
        const int l = level(rows[r]);
        if (l >= lastLevel)
            continue;
        path.push_back(KeywordOfRow(rows[r]));
        lastLevel = l;
    }
    return FindKeywordNode(State.tree, KeywordOfRow(rows[row]), path);
}

// Joins the keyword rows and the free text, shows the result in the label and returns it. Rows
// "Carbon" and "UD" with the free text "T300" give "Carbon;UD;T300". The label is updated even
// when the result is empty or blank and nothing is returned.
std::optional<std::string> ComposeIdentification(kvDialog* dialog)
{
    std::string composed = JoinRows(dialog, IdListId);
    std::string freeText = DlgGetEditText(dialog, FreeTextId).value_or("");
    // A ';' in the free text would be read as the end of a keyword when the name is next split, so
    // it becomes ':'.
    for (char& c : freeText)
        if (c == ';')
            c = ':';
    composed += freeText;
    DlgSetLabelText(dialog, ComposedLabelId, composed.c_str());
    if (composed.find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    return composed;
}

// The reverse of ComposeIdentification: "Carbon;UD;T300" fills the list with "Carbon" and "UD" and
// the edit field with "T300".
void FillIdentificationList(kvDialog* dialog, const char* name)
{
    std::vector<std::string> rows = SplitTokens(name);
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    std::string freeText;
    // Keywords are stored with a ';' after them, so a last token without one is the free text.
    // Rows that are not empty also guarantee a length of at least 1, which makes the index valid.
    if (!rows.empty() && name[length - 1] != ';') {
        freeText = rows.back();
        rows.pop_back();
    }
    if (kvWidget* edit = AppGetControl(dialog, FreeTextId))
        AppEdit_SetText(freeText.c_str(), edit);
    // The closing blank row is selected, so that the next keyword is added at the end.
    rows.push_back(" ");
    SetRows(dialog, IdListId, rows, static_cast<int>(rows.size()) - 1);
}

void IdentDlgInit(kvDialog* dialog)
{
    int nameVar = NO_IDENT_VAR;
    Handle item = IdentifiedItem(State.type, &nameVar);
    const int keysVar = GetItemIdentVar(State.type, IDENT_KEYS);
    std::vector<std::string> description =
        SplitTokens(item != nullptr && keysVar != NO_IDENT_VAR ? StoredText(keysVar, item) : nullptr);
    // The 1 makes the lock tell its reason as the dialog opens. The controls of the description
    // list stay enabled, since the lock concerns the name alone.
    if (IsRenameLocked(State.type, dialog, 1))
        for (int id : {FreeTextId, AddIdId, RemoveIdId})
            DlgEnable(dialog, id, 0);
    // The same closing blank row as in the identification list; JoinRows stops at it and
    // RemoveSelectedRow spares it.
    description.push_back(" ");
    SetRows(dialog, DescListId, description, static_cast<int>(description.size()) - 1);
    const char* name = item != nullptr ? StoredText(nameVar, item) : nullptr;
    FillIdentificationList(dialog, name);
    DlgSetLabelText(dialog, ComposedLabelId, name != nullptr ? name : "");
    // Releases a tree still held in State before the pointer is overwritten.
    FreeTree();
    State.tree = ReadKeywordTree(dialog, State.type);
    std::vector<std::string> top;
    // The tree starts collapsed: just the top level is listed, and IdentToggleKeyword adds
    // children on demand.
    for (Handle node = State.tree; node != nullptr; node = node->next)
        top.push_back(KeywordRow(node, 0));
    SetRows(dialog, KeywordTreeId, top, -1);
    std::string caption = GetItemTypeCaption(State.type, 0);
    // The caption follows a dash in the title, so its first letter is made small. For IT_FEIMPORT
    // the characters at 1 and 3 are lowered too, which would turn "FE Import" into "fe import".
    // The size check covers shorter captions.
    for (size_t i : {size_t(0), size_t(1), size_t(3)}) {
        if (i < caption.size() && (i == 0 || State.type == IT_FEIMPORT))
            caption[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i])));
    }
    const std::string title = std::string(GetTxiText(TXI_TITLE_IDENTIFICATION)) + " - " + caption;
    AppSetWindowTitle(AnyWidget(dialog), title.c_str());
}

// The rows of the keyword tree and its selected row; -1 when none is.
int SelectedTreeRow(kvDialog* dialog, std::vector<std::string>& rows)
{
    rows = Rows(dialog, KeywordTreeId);
    const int row = SelectedRow(dialog, KeywordTreeId);
    // A selection beyond the rows just read counts as none, so callers may index rows with any
    // result that is not negative.
    return row < static_cast<int>(rows.size()) ? row : -1;
}

// Inserts the keyword of the selected tree row into the list (InsertUnique) and
// selects the row after it; returns the row it went to, or -1.
int AddSelectedKeyword(kvDialog* dialog, int id, const std::vector<std::string>& treeRows, int row)
{
    const int at = InsertUnique(dialog, id, KeywordOfRow(treeRows[row]));
    // Moving the selection past the new row keeps keywords in the order they are added; without it
    // the next one would land in front. The row at + 1 exists, because the text was inserted
    // before an existing closing row.
    if (at >= 0)
        AppListBox_Select(at + 1, AppGetControl(dialog, id));
    return at;
}

// Adds the selected keyword to the name and the keywords of its ancestors in the tree to the
// description list. A keyword that is already in the name ends the call early, so its ancestors
// are not added again.
void IdentAddIdKeyword(kvDialog* dialog)
{
    std::vector<std::string> treeRows;
    const int row = SelectedTreeRow(dialog, treeRows);
    if (row < 0 || AddSelectedKeyword(dialog, IdListId, treeRows, row) < 0)
        return;
    ComposeIdentification(dialog);
    Handle node = KeywordNodeOfRow(treeRows, row);
    int inserted = 0;
    int last = -1;
    // Goes from the nearest ancestor to the top. InsertUnique selects the row it fills, so each
    // further ancestor lands in front of the one before: "UD" and then "Carbon" end up as
    // "Carbon", "UD". Ancestors already listed leave rows and selection as they are.
    for (Handle parent = node != nullptr ? node->parent : nullptr; parent != nullptr; parent = parent->parent) {
        const int placed = InsertUnique(dialog, DescListId, KeywordOf(parent));
        if (placed >= 0) {
            ++inserted;
            last = placed;
        }
    }
    // The insertions share one row, so the row behind the block is that row plus their number. Two
    // ancestors put in at row 0 select row 2.
    if (inserted > 0)
        AppListBox_Select(last + inserted, AppGetControl(dialog, DescListId));
}

void IdentAddDescKeyword(kvDialog* dialog)
{
    std::vector<std::string> treeRows;
    const int row = SelectedTreeRow(dialog, treeRows);
    if (row >= 0)
        AddSelectedKeyword(dialog, DescListId, treeRows, row);
}

// Removes the selected row of the list unless it is the closing blank row.
bool RemoveSelectedRow(kvDialog* dialog, int id)
{
    std::vector<std::string> rows = Rows(dialog, id);
    const int row = SelectedRow(dialog, id);
    // Sparing the last row keeps the closing blank row in place for later insertions.
    if (row < 0 || row + 1 >= static_cast<int>(rows.size()))
        return false;
    rows.erase(rows.begin() + row);
    // The same index now names the row that followed the removed one, and it exists because the
    // last row cannot be removed.
    SetRows(dialog, id, rows, row);
    return true;
}

// Expands or collapses the selected row by editing the row texts; the tree in State is not
// changed. A leaf has no marker and is left alone.
void IdentToggleKeyword(kvDialog* dialog)
{
    std::vector<std::string> rows;
    const int row = SelectedTreeRow(dialog, rows);
    if (row < 0)
        return;
    const int n = LeadingBlanks(rows[row]);
    const char marker = n < static_cast<int>(rows[row].size()) ? rows[row][n] : ' ';
    if (marker == '+') {
        // Must come before the marker is changed and children are inserted, since the node is
        // found from the rows as they stand.
        Handle node = KeywordNodeOfRow(rows, row);
        if (node == nullptr)
            return;
        rows[row][n] = '-';
        // Children go directly below their parent in file order. The parent's n blanks are put in
        // front of a depth 1 row, so below a parent with 3 blanks a child with children of its own
        // has 6.
        int at = row + 1;
        for (Handle child = FirstChild(node); child != nullptr; child = child->next)
            rows.insert(rows.begin() + at++, std::string(n, ' ') + KeywordRow(child, 1));
    } else if (marker == '-') {
        rows[row][n] = '+';
        // Descendants have at least RowIndent more blanks than the row. A leaf beside it has just
        // one more, so the removal stops there and takes expanded levels further down along with
        // the children.
        const std::string indent(n + RowIndent, ' ');
        while (row + 1 < static_cast<int>(rows.size()) && rows[row + 1].compare(0, indent.size(), indent) == 0)
            rows.erase(rows.begin() + row + 1);
    } else {
        return;
    }
    SetRows(dialog, KeywordTreeId, rows, row);
}

// Returns 1 when the object was updated and 0 when the dialog has to stay open. The name is
// composed afresh from the controls, so the label need not be up to date.
int IdentDlgStore(kvDialog* dialog)
{
    const std::optional<std::string> identification = ComposeIdentification(dialog);
    if (!identification) {
        AppMessage(DialogParent(dialog), "%s", GetTxiText(TXI_GEN_NEED_ID));
        return 0;
    }
    int nameVar = NO_IDENT_VAR;
    Handle item = IdentifiedItem(State.type, &nameVar);
    if (item == nullptr)
        return 0;
    SetItemStringVar(nameVar, item, identification->c_str());
    const int keysVar = GetItemIdentVar(State.type, IDENT_KEYS);
    // A type without a variable for description keywords is done once its name is stored.
    if (keysVar == NO_IDENT_VAR)
        return 1;
    const std::string description = JoinRows(dialog, DescListId);
    // With no keywords left the variable is set to null and not to an empty text; the pointer that
    // call returns is freed here.
    if (description.empty())
        std::free(SetItemStringVar(keysVar, item, nullptr));
    else
        SetItemStringVar(keysVar, item, description.c_str());
    return 1;
}

} // namespace

// Reads the section of the type into a tree of IT_TEXT items and returns its first top node, which
// the caller releases with FreeItemList. Returns null for a type without a section, a file that
// cannot be opened or a section that is absent or empty. A file that cannot be opened is also
// reported to the user.
Handle ReadKeywordTree(kvDialog* dialog, int type)
{
    const char* header = nullptr;
    for (const KeywordSection& section : KeywordSections)
        if (section.type == type)
            header = section.header;
    if (header == nullptr)
        return nullptr;
    const std::string path = KeywordFilePath();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        AppMessage(DialogParent(dialog), "%s: %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    Handle first = nullptr;
    Handle previous = nullptr;
    int previousBlanks = 0;
    bool inSection = false;
    std::string line;
    while (std::getline(file, line)) {
        // The file is opened in binary mode, so lines ending in CR LF keep the CR, and the header
        // comparison would fail with it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inSection) {
            inSection = line == header;
            continue;
        }
        // The next header ends the section; the rest of the file is not read.
        if (!line.empty() && line[0] == '[')
            break;
        if (line.empty())
            continue;
        const int blanks = LeadingBlanks(line);
        Handle node = AllocItem(IT_TEXT);
        // The nodes read so far are linked already, so the partial tree is returned.
        if (node == nullptr)
            break;
        SetItemStringVar(VRG_Text, node, line.c_str() + blanks);
        if (previous == nullptr) {
            first = node;
        } else if (blanks > previousBlanks) {
            // A deeper line is one level down, however many blanks it adds. The previous line was
            // read just before and has no children yet, so the node is both first and last child.
            node->parent = previous;
            previous->firstChild = previous->lastChild = node;
        } else {
            // Close as many levels as the line has fewer blanks, up to the top.
            Handle sibling = previous;
            // One level is closed for each blank less, so the file has to indent by one blank per
            // level. With "A", " B", "  C", " D" the last line climbs once from C to B and becomes
            // B's next sibling under A.
            for (int up = previousBlanks - blanks; up > 0 && sibling->parent != nullptr; --up)
                sibling = sibling->parent;
            node->parent = sibling->parent;
            node->previous = sibling;
            sibling->next = node;
            if (sibling->parent != nullptr)
                sibling->parent->lastChild = node;
        }
        previous = node;
        previousBlanks = blanks;
    }
    return first;
}

std::string KeywordFilePath()
{
    return AppSettings.DataBankDir + '/' + "keywords.txt";
}

int IdentDlgCallback(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // The type passed to RunIdentDlg arrives as the value of MSG_INIT. It has to be in State
        // before IdentDlgInit, which takes it from there.
        State.type = static_cast<int>(value);
        IdentDlgInit(dialog);
        break;
    case DLG_OK:
        // When the store fails, the tree is kept, because the dialog stays open and still needs
        // it.
        if (IdentDlgStore(dialog)) {
            FreeTree();
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        FreeTree();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP: ShowHelpTopic(DialogParent(dialog), HelpIdentification); break;
    case FreeTextId:
        // The label follows the free text when the field loses the focus and not at each key.
        if (value == EV_EDIT_FOCUS_OUT)
            ComposeIdentification(dialog);
        break;
    case ToggleId: IdentToggleKeyword(dialog); break;
    case AddIdId: IdentAddIdKeyword(dialog); break;
    case RemoveIdId:
        // The label is composed again just when a row really went. The description list has no
        // such step, as it is not part of the name.
        if (RemoveSelectedRow(dialog, IdListId))
            ComposeIdentification(dialog);
        break;
    case AddDescId: IdentAddDescKeyword(dialog); break;
    case RemoveDescId: RemoveSelectedRow(dialog, DescListId); break;
    case KeywordTreeId:
        // A double click goes through the same message as the button, so both toggle the selected
        // row in one way.
        if (value == EV_DOUBLE_CLICK)
            AppPostMessage(AnyWidget(dialog), ToggleId, 0);
        break;
    default: break;
    }
    return 0;
}

int RunIdentDlg(kvDialog* parent, int type)
{
    AppRegisterDialogTemplates(IdentTemplates);
    return AppRunDialog(static_cast<kvWidget*>(DialogParent(parent)), "IDENTDLG", IdentDlgCallback, type);
}
