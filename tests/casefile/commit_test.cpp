// Tests of the use relation between objects, the rename locks, and the commit
// of edited objects with the checks of the objects built on them.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"

#include "beam/beam.h"
#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "special/special.h"

#include <algorithm>
#include <functional>

namespace {

// Checks that committing an edited copy of a stored object either replaces the original and stamps
// the objects built on it, or leaves the case as it was. The fixture builds a small web of objects
// around ply P and laminate L and gives them the old time below, so a later stamp shows what a
// commit touched. A test commits a copy against its original, then looks at the recorded messages
// and at the stored state. Notes are answered through the global dialogShown hook, which must be
// set before the commit; without it no OK is given.
constexpr int64_t OldTime = 1000000000;

// A case with a ply P in laminates L (a circular section's wall, used by a
// plate, a scarf joint, a mechanical joint, FE imports) and L2, a matrix M,
// a panel and a cylinder stiffened by the section.
class CommitTest : public LaminateTest {
protected:
    // Layer and LamRebuildPlyRefs take no laminate, so each group must follow the MakeLaminate it
    // belongs to. The objects refer to one another by name, so the strings must match letter for
    // letter.
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("P");
        SetItemIntVar(VRP_Physical, 1, ply);
        matrix = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix, "M");
        laminate = MakeLaminate("L");
        Layer("P", 45);
        Layer("P", -45);
        LamRebuildPlyRefs();
        laminate2 = MakeLaminate("L2");
        Layer("P", 0);
        LamRebuildPlyRefs();
        LamUpdateAfterPlyChange(nullptr, ply);
        section = Object(IT_CROSSEC, VRCS_Name, "S");
        SetItemIntVar(VRCS_Type, CS_CIRCULAR, section);
        SetItemStringVar(VRCS_lm1, section, "L");
        SetItemDoubleVar(0.01, VRCS_ao, section);
        plate = Object(IT_PLATE, VRT_Name, "T");
        SetItemStringVar(VRT_Lam, plate, "L2");
        SetItemStringVar(VRT_Stiffener, plate, "S");
        joint = Object(IT_JOINT, VRJ_Name, "J");
        SetItemIntVar(VRJ_Type, 4, joint);
        SetItemStringVar(VRJ_Lam1, joint, "L");
        SetItemStringVar(VRJ_Adh1, joint, "M");
        // J3 gets no joint type and names L in VRJ_Lam3. ItemRefersTo answers 0 for the two, yet a
        // passed commit of L still stamps J3.
        joint3 = Object(IT_JOINT, VRJ_Name, "J3");
        SetItemStringVar(VRJ_Lam3, joint3, "L");
        mjoint = Object(IT_MJOINT, VRMJ_Name, "MJ");
        SetItemStringVar(VRMJ_Lam2, mjoint, "L");
        panel = Object(IT_CPLATE, VRCT_Name, "Panel");
        SetItemStrTblVar(VRCT_XStiffName, panel, 0, "S");
        cylinder = Object(IT_CYLSHELL, VRSH_Name, "Cyl");
        SetItemStrTblVar(VRSH_RadialStfName, cylinder, 0, "S");
        acp = Object(IT_FEIMPORT, VRIM_Name, "Acp");
        SetItemIntVar(VRIM_Type, 9, acp);
        SetItemStringVar(VRIM_Lam, acp, "L");
        // Rows names L in a table row instead of VRIM_Lam. The 2.5 is a stored result whose reset
        // shows that a commit of L got here.
        rows = Object(IT_FEIMPORT, VRIM_Name, "Rows");
        SetItemStrTblVar(VRIM_LaminateRef, rows, 0, "L");
        SetItemDoubleTblVar(0, 2.5, VRIM_RF, rows);
        // Must come last: an object created after this call would keep a fresh time and pass a
        // later check against OldTime untouched.
        AgeEveryObject();
    }

    static Handle Object(int type, int nameVar, const char* name)
    {
        Handle item = CreateStoreItem(type);
        SetItemStringVar(nameVar, item, name);
        return item;
    }

    // Gives every object an old modification time and clears the case's
    // modified flag, so that a new stamp shows.
    static void AgeEveryObject()
    {
        // std::function lets the lambda call itself. The loop follows the siblings and the
        // recursion their children, whether or not the type has a time.
        std::function<void(Handle)> age = [&](Handle item) {
            for (; item != nullptr; item = item->next) {
                const int timeVar = GetItemIdentVar(item->type, IDENT_TIME);
                if (timeVar != NO_IDENT_VAR)
                    SetItemTimeVar(timeVar, item, OldTime);
                age(FirstChild(item));
            }
        };
        SetItemTimeVar(VRC_Time, CurrentCase, OldTime);
        age(FirstChild(CurrentCase));
        SetItemIntVar(VRC_Modified, 0, CurrentCase);
    }

    // The whole stored state of the case as its case file holds it.
    static std::string StoredState()
    {
        // Equal strings mean that neither the written tree nor the modified flag has changed. A
        // copy left over from a refused commit is outside the tree, so a test may compare before
        // or after freeing it.
        CaseFileWriter writer;
        WriteItemTree(CurrentCase, writer);
        return writer.text + "modified=" + std::to_string(GetItemIntVar(CurrentCase, VRC_Modified));
    }

    // An edited copy of the item, current in its place.
    static Handle EditCopy(Handle item)
    {
        // The original stays in the case while the copy is current. After a refused commit the
        // caller still has to free the copy; after a passed one the copy is the stored object and
        // must not be freed.
        Handle copy = CopyItem(item);
        SetCurrentItem(copy);
        return copy;
    }

    Handle ply = nullptr, matrix = nullptr, laminate = nullptr, laminate2 = nullptr, section = nullptr;
    Handle plate = nullptr, joint = nullptr, joint3 = nullptr, mjoint = nullptr, panel = nullptr;
    Handle cylinder = nullptr, acp = nullptr, rows = nullptr;
};

TEST_F(CommitTest, ItemRefersToAnswersThePairsInBothOrders)
{
    Handle stranger = Object(IT_PLATE, VRT_Name, "lower");
    SetItemStringVar(VRT_Lam, stranger, "l");
    struct Pair {
        Handle a;
        Handle b;
        int expected;
    };
    // The order of the arguments matters for some types: S with T gives 1 but T with S gives 0,
    // and Panel with L gives 1 but L with Panel gives 0. Nor is a chain followed throughout: P is
    // in L and L is in J, yet P with J gives 0.
    const Pair pairs[] = {
        {ply, laminate, 1},      {laminate, ply, 1},       {laminate, laminate2, 0}, {laminate2, laminate, 0},
        {matrix, joint, 1},      {joint, matrix, 1},       {laminate, joint, 1},     {joint, laminate, 1},
        {laminate, joint3, 0},   {joint3, laminate, 0},    {laminate, mjoint, 1},    {mjoint, laminate, 1},
        {laminate, section, 1},  {section, laminate, 1},   {laminate, plate, 1},     {plate, laminate, 1},
        {section, plate, 1},     {plate, section, 0},      {panel, laminate, 1},     {laminate, panel, 0},
        {cylinder, laminate, 1}, {laminate, cylinder, 0},  {section, panel, 1},      {section, cylinder, 1},
        {acp, laminate, 1},      {laminate, acp, 0},       {rows, laminate, 0},      {laminate, rows, 0},
        {laminate, stranger, 0}, {stranger, laminate, 0},  {ply, joint, 0},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(ItemRefersTo(p.a, p.b), p.expected)
            << GetItemTypeCaption(p.a->type, 0) << " / " << GetItemTypeCaption(p.b->type, 0);
}

TEST_F(CommitTest, CollectorsFollowTheRelationEachItemOnce)
{
    SetItemStringVar(VRJ_Adh2, joint3, "P");
    Array* list = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, list, ply);
    // The plate uses L through its stiffener section S, and L2 directly.
    const std::vector<Handle> expected = {ply, laminate, laminate2, joint3, plate, section, mjoint, joint};
    // The count includes the starting ply. The direct users of P come first (L, L2 and, through
    // the adhesive set above, J3), then those that L adds: T, S, MJ and J. T also uses L2 but is
    // listed once.
    ASSERT_EQ(CollectDependentItems(list), 8);
    for (int i = 0; i < list->count; ++i)
        EXPECT_EQ(GetHandleArrayElem(list, i), expected[i]) << i;

    ClearArray(list);
    SetHandleArrayElem(0, list, plate);
    CollectUsedItems(list);
    EXPECT_EQ(list->count, 5) << "plate, S, L2, L (through S), P";

    Array* source = CreateArray(0, SK_HND_TBL);
    Array* found = CreateArray(0, SK_HND_TBL);
    // Both laminates contain P, and this collector does not merge duplicates, so one ply gives two
    // entries.
    SetHandleArrayElem(0, source, laminate);
    SetHandleArrayElem(1, source, laminate2);
    MarkRelatedItems(source, found, IT_PLY);
    EXPECT_EQ(found->count, 2) << "listed once per related source item";
    EXPECT_STREQ(Text(ply, VRP_Dependency), ">");
    ClearArray(source);
    ClearArray(found);
    SetHandleArrayElem(0, source, ply);
    SetItemIntVar(VRL_Type, 1, laminate2);
    MarkRelatedItems(source, found, IT_THETA_LAMINATE);
    ASSERT_EQ(found->count, 1) << "the theta laminates of the case";
    EXPECT_EQ(GetHandleArrayElem(found, 0), laminate2);
    DeleteArray(&source);
    DeleteArray(&found);
    DeleteArray(&list);
}

TEST_F(CommitTest, RenameLocksTellTheirReasons)
{
    MessageRecorder recorder;
    SetCurrentItem(section);
    EXPECT_EQ(IsRenameLocked(IT_CROSSEC, nullptr, 1), 1);
    // T and Panel both name S, yet the plate line is expected once; the cylinder gives the second
    // line.
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{
                  "Beam crossection identification cannot be changed. Beam crossection used as plate stiffener.",
                  "Beam crossection identification cannot be changed. Beam crossection used as cylinder stiffener."}));
    SetCurrentItem(ply);
    EXPECT_EQ(IsRenameLocked(IT_PLY, nullptr, 0), 1) << "its laminate L is used";
    SetCurrentItem(matrix);
    EXPECT_EQ(IsRenameLocked(IT_MATRIX, nullptr, 0), 1);
    SetCurrentItem(laminate2);
    // The type argument decides which uses count: the same current L2, named by plate T, is free
    // when asked about as a theta laminate and locked as a plain one.
    EXPECT_EQ(IsRenameLocked(IT_THETA_LAMINATE, nullptr, 0), 0);
    EXPECT_EQ(IsRenameLocked(IT_LAMINATE, nullptr, 0), 1);
    EXPECT_EQ(IsLaminateUsed("l2"), 0) << "case-sensitive";
}

// A small object editor: OK stores the name field and commits the copy of the
// object it was opened on; message 313 is recorded.
struct TestEditor {
    static inline Handle original = nullptr;
    static inline Handle copy = nullptr;
    static inline int type = 0;
    static inline int identificationAsked = 0;
    // -1 means that no commit was tried, 0 that it was refused and 1 that it passed, which tells a
    // name stopped by the editor from one stopped by the commit.
    static inline int committed = -1;

    static int Proc(kvDialog* dialog, int code, intptr_t)
    {
        switch (code) {
        case MSG_INIT:
            // The copy must be current before the fields are filled: InitIdentFields and
            // StoreObjectName get a type but no item, so they work on the current one.
            copy = CopyItem(original);
            SetCurrentItem(copy);
            InitIdentFields(dialog, type);
            break;
        case DLG_OK:
            if (!CheckObjectNameGiven(dialog))
                break;
            StoreObjectName(type, dialog);
            // No end code is set here, although Run returns DLG_OK after a pass: the commit itself
            // ends the dialog.
            committed = CommitEditedObject(dialog, original, copy);
            break;
        case 313: ++identificationAsked; break;
        case MSG_CLOSE:
            // After a pass the copy is part of the case, and freeing it would destroy a stored
            // object. Otherwise the original is made current first, so that the current item does
            // not point to freed memory.
            if (committed != 1) {
                SetCurrentItem(original);
                FreeItem(copy);
            }
            AppSetEndCode(dialog, code);
            break;
        default: break;
        }
        return 0;
    }

    static const DialogTemplate* Templates()
    {
        // Static because the returned pointer, and the pointer to the controls inside the
        // template, must outlive this call.
        static const ControlTemplate controls[] = {
            {CT_EDIT, 314, "DLG_EDIT", 6, 6, 100, 12, 0, nullptr},
            {CT_PUSHBUTTON, 313, "DLG_BUTTON", 110, 6, 40, 14, 0, "Ident"},
            {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 6, 24, 40, 14, 0, "OK"},
            {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
        };
        static const DialogTemplate templates[] = {{"TESTEDITOR", "Test", controls, 0}, {nullptr, nullptr, nullptr, 0}};
        return templates;
    }

    // Opens the editor on the item, types the name and presses OK; returns the
    // closed code.
    static int Run(Handle item, int itemType, const char* name)
    {
        original = item;
        type = itemType;
        identificationAsked = 0;
        committed = -1;
        AppRegisterDialogTemplates(Templates());
        AppHooks.dialogShown = [name](kvDialog* dialog) {
            if (name != nullptr)
                AppEdit_SetText(name, AppGetControl(dialog, 314));
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
            // A posted code waits in the queue; delivering it here lets Proc see it while the
            // dialog is still running.
            AppDeliverPostedMessages();
        };
        const int code = AppRunDialog(nullptr, "TESTEDITOR", Proc, 0);
        // The hook is global; left set, it would type the name and press OK in the next dialog
        // too.
        AppHooks.dialogShown = nullptr;
        return code;
    }
};

TEST_F(CommitTest, NameRulesRefuseWithoutChangingAnything)
{
    MessageRecorder recorder;
    const std::string before = StoredState();
    Handle fibre = Object(IT_FIBER, VRFI_Name, "F");
    Object(IT_FIBER, VRFI_Name, "G");
    SetItemStringVar(VRFI_Name, fibre, GetTxiText(TXI_GEN_UNTITLED));
    // The untitled name typed into the field is refused by the editor; left
    // in the copy it makes the commit ask for an identification.
    TestEditor::original = fibre;
    TestEditor::type = IT_FIBER;
    Handle copy = EditCopy(fibre);
    EXPECT_EQ(CommitEditedObject(nullptr, fibre, copy), 0);
    SetCurrentItem(fibre);
    FreeItem(copy);

    EXPECT_EQ(TestEditor::Run(fibre, IT_FIBER, "G"), MSG_CLOSE);
    // 0 and not -1: the editor let "G" through, and the commit found it on the other fibre.
    EXPECT_EQ(TestEditor::committed, 0);
    const std::string inUse = FormatTxiText(TXI_FMT_ITEMINUSE, GetTxiText(TXI_ITEM_FIBER), "G");
    EXPECT_NE(std::find(recorder.Lines().begin(), recorder.Lines().end(), inUse), recorder.Lines().end());
    EXPECT_EQ(TestEditor::Run(fibre, IT_FIBER, "g"), DLG_OK) << "letter case makes another name";
    EXPECT_STREQ(Text(GetCurrentItem(IT_FIBER), VRFI_Name), "g");
    EXPECT_NE(StoredState(), before);
}

TEST_F(CommitTest, UntitledCopyAsksForIdentification)
{
    MessageRecorder recorder;
    SetItemStringVar(VRMA_Name, matrix, GetTxiText(TXI_GEN_UNTITLED));
    AgeEveryObject();
    const std::string before = StoredState();
    TestEditor::original = matrix;
    TestEditor::type = IT_MATRIX;
    AppRegisterDialogTemplates(TestEditor::Templates());
    AppHooks.dialogShown = [](kvDialog* dialog) {
        // Commits directly, because the OK branch of Proc would stop at the name check. The dialog
        // is passed so that the commit can send it code 313.
        TestEditor::committed = CommitEditedObject(dialog, TestEditor::original, TestEditor::copy);
        AppDeliverPostedMessages();
    };
    AppRunDialog(nullptr, "TESTEDITOR", TestEditor::Proc, 0);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(TestEditor::committed, 0);
    EXPECT_EQ(TestEditor::identificationAsked, 1);
    EXPECT_EQ(StoredState(), before);
}

TEST_F(CommitTest, PassedLaminateCommitReplacesTheOriginal)
{
    MessageRecorder recorder;
    Handle lonely = MakeLaminate("Lonely");
    Layer("P", 0);
    LamRebuildPlyRefs();
    // The new result lands under the current laminate; the commit is expected to drop it.
    CreateStoreItem(IT_LAMRES);
    SetCurrentItem(lonely);
    ASSERT_EQ(CountChildItemsOfType(lonely, IT_LAMRES), 1);
    // The unchanged name must pass: the original, which still bears it, does not count as another
    // object with that name.
    EXPECT_EQ(TestEditor::Run(lonely, IT_LAMINATE, "Lonely"), DLG_OK);
    Handle committed = GetCurrentItem(IT_LAMINATE);
    EXPECT_EQ(committed, TestEditor::copy);
    EXPECT_EQ(committed->parent, CurrentCase);
    EXPECT_EQ(CountChildItemsOfType(committed, IT_LAMRES), 0);
    EXPECT_GT(GetItemTimeVar(VRL_Time, committed), OldTime);
    EXPECT_TRUE(std::none_of(recorder.Lines().begin(), recorder.Lines().end(),
                             [](const std::string& line) { return line == "Notes:"; }))
        << "nothing uses it: no note";
}

TEST_F(CommitTest, ThickerPlyBeyondTheThinWallLimitIsRefused)
{
    MessageRecorder recorder;
    SetCurrentItem(section);
    // Works on the current section and derives its dimensions from L. Done before the state is
    // taken, so that the final comparison covers these values as well.
    UpdateCircularSectionDims(laminate);
    AgeEveryObject();
    const std::string before = StoredState();
    Handle copy = EditCopy(ply);
    // L has two layers of P, which at 0.002 add up to 0.004 against the 0.01 in the section's
    // VRCS_ao, too thick for the thin wall check.
    SetItemDoubleVar(0.002, VRP_t, copy);
    // The MULTINOTE is answered OK, the refusal note is read.
    AppHooks.dialogShown = [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED); };
    EXPECT_EQ(CommitEditedObject(nullptr, ply, copy), 0);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(GetCurrentItem(IT_PLY), copy) << "the copy stays the edited object";
    EXPECT_EQ(copy->parent, nullptr) << "unlinked again";
    // The reference must lead to the original again; one left on the copy would dangle once the
    // copy is freed below.
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 0), ply);
    EXPECT_EQ(StoredState(), before);
    const auto& lines = recorder.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-S"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ply modification must be canceled or ply thickness"),
              lines.end());
    FreeItem(copy);
}

TEST_F(CommitTest, PlyNoLongerFitForAMetalSandwichIsRefused)
{
    MessageRecorder recorder;
    // L2 names P as its face sheet. L has P in its layers but names no face sheet, so the refusal
    // must not list it.
    SetItemStringVar(VRL_MS_faceSheet, laminate2, "P");
    UpdateMetalSandwichFromPlies(laminate2, nullptr);
    SetCurrentItem(section);
    UpdateCircularSectionDims(laminate);
    AgeEveryObject();
    const std::string before = StoredState();
    Handle copy = EditCopy(ply);
    // DBL_MAX stands for no value, as in the result that a passed commit resets, so this ply has
    // no thickness.
    SetItemDoubleVar(DBL_MAX, VRP_t, copy);
    AppHooks.dialogShown = [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED); };
    EXPECT_EQ(CommitEditedObject(nullptr, ply, copy), 0);
    AppHooks.dialogShown = nullptr;
    const auto& lines = recorder.Lines();
    auto note = std::find(lines.begin(), lines.end(), "applicable to following metal sandwiches:");
    ASSERT_NE(note, lines.end());
    EXPECT_EQ(*(note + 1), "-L2") << "only the sandwich that uses the ply as face sheet";
    EXPECT_EQ(GetItemDoubleVar(VRL_MS_t_f_i, laminate2), DBL_MAX) << "the input taken from the old ply is undone";
    EXPECT_EQ(StoredState(), before);
    SetCurrentItem(ply);
    FreeItem(copy);
}

TEST_F(CommitTest, PlyNotesNameEveryDependentInOrder)
{
    MessageRecorder recorder;
    const std::string before = StoredState();
    Handle copy = EditCopy(ply);
    // No hook is set, so the note gets no OK, and for a ply that is enough to refuse the commit.
    EXPECT_EQ(CommitEditedObject(nullptr, ply, copy), 0) << "nobody answers OK in a batch run";
    EXPECT_EQ(StoredState(), before);
    std::vector<std::string> lines = recorder.Lines();
    // The order is checked as well: first the laminates that use P, then the users of L kind by
    // kind. Panel and Cyl appear under L because their stiffener S has it as its wall. J3 and T
    // are not in this run of lines.
    const std::vector<std::string> expected = {
        "The following laminates use ply", "P", "and will also be modified:", " - L", " - L2", " ",
        "The following beam cross sections use laminate", "L", "and will also be modified:", "- S", " ",
        "The following bonded joints use laminate", "L", "and will also be modified:", "- J", " ",
        "The following panels use laminate", "L", "and will also be modified:", "- Panel", " ",
        "The following cylinders use laminate", "L", "and will also be modified:", "- Cyl", " ",
        "The following FE imports use laminate", "L", "Existing FPF results will be deleted.", "- Acp", "- Rows",
        " ", "The following mechanical joints use laminate", "L", "and will also be modified:", "- MJ", " "};
    // Starts at the first expected line, so earlier messages do not matter, but an extra or lost
    // line within the run fails the test.
    auto start = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(std::vector<std::string>(start, std::min(lines.end(), start + expected.size())), expected);
    SetCurrentItem(ply);
    FreeItem(copy);
}

TEST_F(CommitTest, TurningAPlateLaminateIntoThetaIsRefusedByStepOne)
{
    MessageRecorder recorder;
    const std::string before = StoredState();
    Handle copy = EditCopy(laminate2);
    // Type 1 makes the copy a theta laminate, which plate T may not use.
    SetItemIntVar(VRL_Type, 1, copy);
    EXPECT_EQ(CommitEditedObject(nullptr, laminate2, copy), 0);
    const std::vector<std::string> expected = {"Laminate type is modified. Theta- and P-laminates",
                                               "cannot be used in following object(s):",
                                               " ",
                                               "Plates",
                                               " - T",
                                               " ",
                                               "Laminate modification must be canceled or ",
                                               "laminate lay-up must be changed."};
    const auto& lines = recorder.Lines();
    auto start = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(std::vector<std::string>(start, std::min(lines.end(), start + expected.size())), expected);
    SetCurrentItem(laminate2);
    FreeItem(copy);
    EXPECT_EQ(StoredState(), before);
}

TEST_F(CommitTest, CancelInALaterStepLeavesEveryDependentUnmarked)
{
    MessageRecorder recorder;
    SetCurrentItem(section);
    SetItemDoubleVar(123.0, VRCS_ExA, section);
    AgeEveryObject();
    const std::string before = StoredState();
    Handle copy = EditCopy(laminate);
    // OK for the sections' note, Cancel for the bonded joints' one.
    int shown = 0;
    AppHooks.dialogShown = [&shown](kvDialog* dialog) {
        AppDispatchMessage(AnyWidget(dialog), ++shown == 1 ? DLG_OK : DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(CommitEditedObject(nullptr, laminate, copy), 0);
    AppHooks.dialogShown = nullptr;
    // Two notes and no third: Cancel ends the commit at once.
    EXPECT_EQ(shown, 2);
    // The sections' note was answered OK, but its effect must wait until the later steps have
    // passed too. Marking dependents step by step would already have wiped the 123.0.
    EXPECT_EQ(GetItemDoubleVar(VRCS_ExA, section), 123.0) << "section results kept";
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_RF, rows, 0), 2.5);
    EXPECT_EQ(StoredState(), before);
    SetCurrentItem(laminate);
    FreeItem(copy);
}

TEST_F(CommitTest, PassedLaminateCommitPropagatesToEveryDependent)
{
    MessageRecorder recorder;
    // A balanced solid laminate meets what the section and the mechanical
    // joint ask of it.
    SetItemStringVar(VRL_LayUpClassif, laminate, GetTxiText(TXI_LAM_CLASS_BAL));
    SetItemStringVar(VRL_LaminateClass, laminate, GetTxiText(TXI_LAM_TYPE_SOLID));
    Handle copy = EditCopy(laminate);
    AppHooks.dialogShown = [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED); };
    EXPECT_EQ(CommitEditedObject(nullptr, laminate, copy), 1);
    AppHooks.dialogShown = nullptr;
    // J3 is stamped although ItemRefersTo gives 0 for it with L, and Panel and Cyl although they
    // reach L only through S. The first element is a spelled-out pair to fix the type of the list.
    for (auto [item, var] : {std::pair{section, VRCS_Time}, {joint, VRJ_Time}, {joint3, VRJ_Time},
                             {mjoint, VRMJ_Time}, {panel, VRCT_Time}, {cylinder, VRSH_Time}, {rows, VRIM_Time}})
        EXPECT_GT(GetItemTimeVar(var, item), OldTime) << GetItemTypeCaption(item->type, 0);
    // Was 2.5 in the fixture: an FE import loses its stored result when its laminate changes.
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_RF, rows, 0), DBL_MAX);
    // The collector ties T to L through S, but the commit of a laminate does not stamp it by that
    // path.
    EXPECT_EQ(GetItemTimeVar(VRT_Time, plate), OldTime) << "the plate uses L2 only";
}

TEST_F(CommitTest, MatrixAndSectionNotesOnlyInform)
{
    MessageRecorder recorder;
    Handle copy = EditCopy(matrix);
    // No hook answers here and the commit still passes, unlike that of a ply or laminate in use,
    // which needs an OK.
    EXPECT_EQ(CommitEditedObject(nullptr, matrix, copy), 1);
    EXPECT_GT(GetItemTimeVar(VRJ_Time, joint), OldTime);
    copy = EditCopy(section);
    EXPECT_EQ(CommitEditedObject(nullptr, section, copy), 1);
    const auto& lines = recorder.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The following cylinders use cross section"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "and will also be modified."), lines.end());
    EXPECT_GT(GetItemTimeVar(VRSH_Time, cylinder), OldTime);
    EXPECT_GT(GetItemTimeVar(VRCT_Time, panel), OldTime);
}

} // namespace
