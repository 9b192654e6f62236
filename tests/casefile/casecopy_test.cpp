// Tests of copying objects between the active case and library cases: the
// name and time-stamp rules of import and export with the plies a laminate
// takes along, and the Import and Export commands driven through OPENDLG,
// COPYFROMDLG and their notes, with the library file on disk.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using DialogStep = std::function<void(kvDialog*)>;

// Runs the copy commands without a user. The dialogShown hook records every dialog by kind, keeps
// the text of notes and hands the dialog to the next entry of steps_, so a test lists its answers
// in the order the dialogs appear. A dialog too many fails for want of a step; tests check for one
// too few by finding steps_ empty at the end.
class CaseCopyTest : public LaminateTest {
protected:
    // The folder, the user directory and the folder kind are program-wide, so they are saved
    // before being pointed at the scratch folder; TearDown puts them back. active_ is the case
    // each test must find current again after a command.
    void SetUp() override
    {
        LaminateTest::SetUp();
        RecordedMessages().clear();
        FileIo = SystemFileIo;
        savedFolder_ = AppGetCurrentDir();
        savedUserDir_ = AppSettings.UserCaseDir;
        savedKind_ = CurrentFolderKind;
        AppSettings.UserCaseDir = folder_.path();
        CurrentFolderKind = 2;
        active_ = CurrentCase;
        SetItemStringVar(VRC_Name, active_, "Active");
        Handle options = GetCurrentItem(IT_GENERAL);
        SetItemStringVar(VRG_CurrentDir, options, folder_.path().c_str());
        SetItemStringVar(VRG_UserDir, options, folder_.path().c_str());
        AppHooks.dialogShown = [this](kvDialog* dialog) {
            shown_.push_back(DialogKind(dialog));
            // The text is taken while the dialog exists, for comparison after it has closed.
            // COPYFROMDLG also has a control 106, hence the check for a note.
            if (kvWidget* notes = AppGetControl(dialog, 106); notes != nullptr && IsNote(dialog))
                notes_.push_back(DlgGetListStrings(notes));
            // Leaves the hook before front() is called on an empty queue, which would be
            // undefined.
            ASSERT_FALSE(steps_.empty()) << "no step for dialog " << shown_.back();
            DialogStep step = steps_.front();
            // The step is copied out and removed before it runs, because it may press a button
            // that opens another dialog. The hook is then entered again inside this call and must
            // find the following step at the front.
            steps_.pop_front();
            step(dialog);
        };
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must not outlive it.
        AppHooks.dialogShown = nullptr;
        FileIo = SystemFileIo;
        // The selections hold handles to objects of this test, so they are emptied before the base
        // fixture tears down.
        SetItemViewSelection({}, IT_PLY);
        SetItemViewSelection({}, IT_LAMINATE);
        AppSettings.UserCaseDir = savedUserDir_;
        CurrentFolderKind = savedKind_;
        AppChangeDir(savedFolder_.c_str());
        LaminateTest::TearDown();
    }

    // The dialog by the controls only it has.
    static std::string DialogKind(kvDialog* dialog)
    {
        if (AppGetControl(dialog, 207) != nullptr)
            return "OPENDLG";
        if (AppGetControl(dialog, 314) != nullptr)
            return "COPYFROMDLG";
        if (AppGetControl(dialog, 224) != nullptr)
            return "SELECTDLG";
        return "MULTINOTE";
    }
    static bool IsNote(kvDialog* dialog) { return DialogKind(dialog) == "MULTINOTE"; }

    // The messages other than the note lines written to the batch log.
    static std::vector<std::string> MessagesBeyondNotes(const std::vector<std::vector<std::string>>& notes)
    {
        std::vector<std::string> messages;
        for (const std::string& line : RecordedMessages()) {
            bool noted = line == "Notes:";
            for (const auto& note : notes)
                noted = noted || std::find(note.begin(), note.end(), line) != note.end();
            if (!noted)
                messages.push_back(line);
        }
        return messages;
    }

    // Captures the id by value, since the step runs long after this call has returned.
    static DialogStep Press(int id)
    {
        return [id](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); };
    }

    // Selects the rows of the list that hold the texts, then presses the button.
    static DialogStep Choose(int listId, std::vector<std::string> texts, int button)
    {
        return [=](kvDialog* dialog) {
            kvWidget* list = AppGetControl(dialog, listId);
            for (const std::string& text : texts) {
                const int row = AppListBox_FindText(text.c_str(), list);
                ASSERT_GE(row, 0) << text;
                AppListBox_Select(row, list);
            }
            AppDispatchMessage(AnyWidget(dialog), button, EV_CLICKED);
        };
    }

    // A ply, laminate or other object of the current case with a fixed time.
    static Handle Stamped(Handle item, int64_t time)
    {
        SetItemTimeVar(GetItemIdentVar(item->type, IDENT_TIME), item, time);
        return item;
    }

    // The thickness is the mark by which a test tells which of two plies with the same name
    // survived. The time is set last, over anything the earlier calls stored.
    static Handle Ply(const char* name, int64_t time, double t = 0.125)
    {
        Handle ply = MakePly(name);
        SetItemDoubleVar(t, VRP_t, ply);
        return Stamped(ply, time);
    }

    // A laminate of the plies, one layer each at 0, 45, 90 ... degrees.
    static Handle Laminate(const char* name, int64_t time, std::vector<const char*> plies)
    {
        Handle laminate = MakeLaminate(name);
        double angle = 0.0;
        for (const char* ply : plies) {
            Layer(ply, angle);
            angle += 45.0;
        }
        LamRebuildAllPlyRefs();
        return Stamped(laminate, time);
    }

    // A case of its own, unlisted, made current and built by `build`.
    static Handle OtherCase(const char* name, const std::function<void()>& build)
    {
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_Name, caseItem, name);
        build();
        return caseItem;
    }

    // Builds a case, writes it as <name>.kdf into the folder and frees it.
    std::string WriteLibrary(const char* name, const std::function<void()>& build)
    {
        Handle library = OtherCase(name, build);
        const std::string path = folder_ / (std::string(name) + ".kdf");
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        DeleteStoreItem(library);
        SetCurrentItemOnly(active_);
        return path;
    }

    // Keeps the order of the children in the case, so the expected lists also check where a copied
    // object was put.
    static std::vector<std::string> Names(Handle caseItem, int type)
    {
        std::vector<std::string> names;
        const int nameVar = GetItemIdentVar(type, IDENT_NAME);
        for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next)
            if (child->type == type)
                names.emplace_back(GetItemStringVar(nameVar, child));
        return names;
    }

    // Reads the names through the stored handles, in reference order, and so depends on the
    // laminate pointing at living plies.
    static std::vector<std::string> PlyNamesOf(Handle laminate)
    {
        std::vector<std::string> names;
        for (int i = 0; i < GetItemTblCount(VRL_PlyRefList, laminate); ++i)
            names.emplace_back(GetItemStringVar(VRP_Name, GetItemHandleTblVar(VRL_PlyRefList, laminate, i)));
        return names;
    }

    // Compares the exact name, returns the first match, and null when there is none.
    static Handle Child(Handle caseItem, int type, const char* name)
    {
        const int nameVar = GetItemIdentVar(type, IDENT_NAME);
        for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next)
            if (child->type == type && std::string(GetItemStringVar(nameVar, child)) == name)
                return child;
        return nullptr;
    }

    ScratchFolder folder_;
    MessageRecorder recorder_;
    Handle active_ = nullptr;
    // Answers still to be given, front first.
    std::deque<DialogStep> steps_;
    std::vector<std::string> shown_;
    // One entry per note in the order shown. It grows over a whole test unless the test clears it,
    // so front() and back() depend on where that was done.
    std::vector<std::vector<std::string>> notes_;
    std::string savedFolder_;
    std::string savedUserDir_;
    int savedKind_ = 2;
};

// Three cases in one import: A has the same time in both cases and is used as it is, B is newer in
// the library (200 against 150) and is asked about, and C is missing and is copied. The counts
// returned are of laminates, not of the plies that come along.
TEST_F(CaseCopyTest, AnImportedLaminateBringsItsPliesUnderTheTimeStampRules)
{
    Handle keptA = Ply("A", 100);
    Handle oldB = Ply("B", 150);
    SetCurrentItemOnly(active_);
    Handle library = OtherCase("Library", [] {
        Ply("A", 100);
        // The thickness 0.25 against 0.125 in the active case shows which B is in use afterwards.
        Ply("B", 200, 0.25);
        Ply("C", 210);
        Laminate("L", 300, {"A", "B", "C", "A"});
        Laminate("M", 310, {"C"});
    });
    struct Row {
        const char* what;
        std::vector<int> answers; // confirmation, then the question on B
        int copied;
        double thicknessOfB;
    };
    // Cancel in the confirmation ends the import, so the first row has one answer. In the second
    // row, Cancel answers only the question on B, and both laminates are still imported.
    const Row rows[] = {
        {"Cancel in the confirmation copies nothing", {DLG_CANCEL}, 0, 0.125},
        {"keeping B", {DLG_OK, DLG_CANCEL}, 2, 0.125},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row, so that after the loop front() is the confirmation and back() the
        // question on B, both from the second row.
        notes_.clear();
        for (int answer : row.answers)
            steps_.push_back(Press(answer));
        SetCurrentItemOnly(active_);
        const ImportRequest request{IT_LAMINATE, active_, library};
        EXPECT_EQ(ImportObjects({"L", "M"}, request, nullptr), row.copied);
        EXPECT_EQ(CurrentCase, active_);
        // Nothing left over means exactly these dialogs appeared; a question about the equal ply A
        // would have failed for lack of a step.
        EXPECT_TRUE(steps_.empty());
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, Child(active_, IT_PLY, "B")), row.thicknessOfB);
    }
    // The note lists a ply shared by both laminates once.
    EXPECT_EQ(notes_.front(), (std::vector<std::string>{"Following objects will be imported to case:", "Laminates:",
                                                        "L", "M", "Plies:", "A", "B", "C"}));
    EXPECT_EQ(notes_.back(),
              (std::vector<std::string>{"Following ply exists. Do you want to replace it?", "Existing ply :",
                                        std::string("B ") + GetItemTimeStr(VRP_Time, oldB), "New ply :",
                                        std::string("B ") + GetItemTimeStr(VRP_Time, Child(library, IT_PLY, "B"))}));
    EXPECT_EQ(Names(active_, IT_LAMINATE), (std::vector<std::string>{"L", "M"}));
    ASSERT_EQ(Names(active_, IT_PLY), (std::vector<std::string>{"A", "B", "C"}));
    Handle imported = Child(active_, IT_LAMINATE, "L");
    EXPECT_EQ(GetItemTblCount(VRL_PlyRefList, imported), 3);
    // Compares handles, not names: the imported laminate must refer to the ply that was in the
    // case before.
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, imported, 0), keptA) << "the equal ply of the case is used";
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, imported, 1), oldB) << "the kept ply is used";
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, imported, 2), Child(active_, IT_PLY, "C"));
    // Three plies for four layers, as A is used twice; the four angles 0, 45, 90 and 135 are all
    // different.
    EXPECT_EQ(GetItemIntVar(imported, VRL_nplies), 3);
    EXPECT_EQ(GetItemIntVar(imported, VRL_n), 4);
    EXPECT_EQ(GetItemIntVar(imported, VRL_ntheta), 4);
    // The lay-up keeps the thickness B had in the library (0.25) for its layer.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_h, imported), 0.625);
    // The library case is untouched: its laminate still on its own plies.
    Handle source = Child(library, IT_LAMINATE, "L");
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, source, 1), Child(library, IT_PLY, "B"));
    EXPECT_EQ(Names(library, IT_PLY), (std::vector<std::string>{"A", "B", "C"}));
    DeleteStoreItem(library);
    SetCurrentItemOnly(active_);
    // Read after the library is freed, so a reference left pointing into it would show here.
    EXPECT_EQ(PlyNamesOf(imported), (std::vector<std::string>{"A", "B", "C"}));
}

// Plies imported directly, not through a laminate: an equal time means a note and no copy, a newer
// time means a question.
TEST_F(CaseCopyTest, ANamesakeIsSkippedReplacedOrKeptByItsTimeStamp)
{
    Handle same = Ply("Same", 100);
    Handle older = Ply("Older", 100, 0.2);
    SetCurrentItemOnly(active_);
    Handle library = OtherCase("Library", [] {
        Ply("Same", 100, 0.3);
        Ply("Older", 900, 0.4);
    });
    SetCurrentItemOnly(active_);
    const ImportRequest request{IT_PLY, active_, library};

    // The first OK is for the confirmation, the second closes the note that the ply will not be
    // imported.
    steps_ = {Press(DLG_OK), Press(DLG_OK)};
    EXPECT_EQ(ImportObjects({"Same"}, request, nullptr), 0);
    EXPECT_EQ(notes_.back(), (std::vector<std::string>{"Following object exists in target case and will ",
                                                       "not be imported",
                                                       std::string("Same ") + GetItemTimeStr(VRP_Time, same)}));
    EXPECT_EQ(Child(active_, IT_PLY, "Same"), same);

    // OK confirms the import, Cancel declines the replacement. The same handle must still be in
    // the case, so the ply was not even recreated.
    steps_ = {Press(DLG_OK), Press(DLG_CANCEL)};
    EXPECT_EQ(ImportObjects({"Older"}, request, nullptr), 0);
    EXPECT_EQ(notes_.back().back(), "Replace?");
    EXPECT_EQ(Child(active_, IT_PLY, "Older"), older);

    steps_ = {Press(DLG_OK), Press(DLG_OK)};
    // A name the library does not hold is passed over without a dialog and without counting, hence
    // 1.
    EXPECT_EQ(ImportObjects({"Older", "Missing"}, request, nullptr), 1);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, Child(active_, IT_PLY, "Older")), 0.4);
    // The copy carries the library's time, not the time of the import, so importing it once more
    // would find equal times.
    EXPECT_EQ(GetItemTimeVar(VRP_Time, Child(active_, IT_PLY, "Older")), 900);
    EXPECT_EQ(Names(library, IT_PLY), (std::vector<std::string>{"Same", "Older"}));
    EXPECT_EQ(CurrentCase, active_);
    DeleteStoreItem(library);
    SetCurrentItemOnly(active_);
}

// L can go because A matches by time and B is missing in the library. Clash cannot: its ply C has
// time 300 here and 999 there, and export refuses the laminate where import would ask.
TEST_F(CaseCopyTest, ExportCopiesMissingPliesAndRefusesALaminateWithADuplicatePly)
{
    Ply("A", 100);
    Ply("B", 200);
    Ply("C", 300);
    Laminate("L", 400, {"A", "B"});
    Laminate("Clash", 500, {"C"});
    SetCurrentItemOnly(active_);
    Handle library = OtherCase("Library", [] {
        Ply("A", 100);
        Ply("C", 999);
    });
    SetCurrentItemOnly(active_);
    const ExportRequest request{IT_MS_LAMINATE, active_, library};
    // The confirmation, then the note about the second L. The refusal of Clash is a message and
    // takes no step.
    steps_ = {Press(DLG_OK), Press(DLG_OK)};
    EXPECT_EQ(ExportObjects({"L", "Clash", "L"}, request, nullptr), 1);
    // The plies are listed laminate by laminate without merging, so A and B appear again for the
    // second L; the import note lists a shared ply once.
    EXPECT_EQ(notes_.front(),
              (std::vector<std::string>{"Following objects will be exported to case", "Library", "Laminates:", "L",
                                        "Clash", "L", "Plies:", "A", "B", "C", "A", "B"}));
    EXPECT_EQ(MessagesBeyondNotes(notes_), std::vector<std::string>{"Export was canceled because of duplicate plies"});
    EXPECT_EQ(notes_.back()[1], "not be exported") << "the second L met the first";
    EXPECT_EQ(CurrentCase, active_);
    // A is not doubled, C stays single, and B is added behind what was there.
    EXPECT_EQ(Names(library, IT_PLY), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(Names(library, IT_LAMINATE), (std::vector<std::string>{"L"}));
    Handle copy = Child(library, IT_LAMINATE, "L");
    // The copy must refer to the plies of the library, not to those of the active case it came
    // from.
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, copy, 0), Child(library, IT_PLY, "A"));
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, copy, 1), Child(library, IT_PLY, "B"));
    EXPECT_EQ(Names(active_, IT_PLY), (std::vector<std::string>{"A", "B", "C"})) << "the active case keeps all";

    steps_ = {Press(DLG_CANCEL)};
    EXPECT_EQ(ExportObjects({"A"}, ExportRequest{IT_PLY, active_, library}, nullptr), 0);
    EXPECT_EQ(notes_.back(),
              (std::vector<std::string>{"Following plies will be exported to case", "Library", "Plies:", "A"}));
    DeleteStoreItem(library);
    SetCurrentItemOnly(active_);
}

// Runs the dialog procedure alone, with -1 as the type in the request, so the dialog has to choose
// a kind itself from what the library case contains.
TEST_F(CaseCopyTest, CopyFromOffersTheKindsTheCaseHolds)
{
    struct Row {
        const char* what;
        std::function<void()> build;
        int checked; // radio id, 0: none
        // One entry per radio button, in the order of the radios array below.
        std::vector<int> enabled;
        std::vector<std::string> listed;
    };
    // In the first row a load and a laminate are there too, but plies are preselected; in the
    // second, matrices go before fibres though both are enabled. With none of the kinds no button
    // is checked and the list is empty.
    const Row rows[] = {
        {"plies, loads and laminates open on plies",
         [] {
             Ply("P", 1);
             Laminate("L", 2, {"P"});
             Stamped(CreateStoreItem(IT_LOADING), 3);
         },
         202, {0, 0, 1, 1, 1}, {"P"}},
        {"fibres and matrices open on matrices",
         [] {
             SetItemStringVar(VRFI_Name, CreateStoreItem(IT_FIBER), "F");
             SetItemStringVar(VRMA_Name, CreateStoreItem(IT_MATRIX), "M1");
             SetItemStringVar(VRMA_Name, CreateStoreItem(IT_MATRIX), "M2");
         },
         199, {1, 1, 0, 0, 0}, {"M1", "M2"}},
        {"none of the kinds", [] {}, 0, {0, 0, 0, 0, 0}, {}},
    };
    constexpr int radios[] = {200, 199, 202, 206, 214};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Handle library = OtherCase("Library", row.build);
        SetCurrentItemOnly(active_);
        ImportRequest request{-1, active_, library};
        // Capturing by reference is sound because AppRunDialog returns only after the step has
        // run, within the same pass of the loop.
        steps_ = {[&](kvDialog* dialog) {
            for (size_t i = 0; i < std::size(radios); ++i) {
                EXPECT_EQ(DlgIsChecked(dialog, radios[i]), radios[i] == row.checked ? 1 : 0) << radios[i];
                EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, radios[i])), row.enabled[i]) << radios[i];
            }
            EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 106)), row.listed);
            EXPECT_EQ(AppGetText(AppGetControl(dialog, 314)), "Selected case: Library");
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        }};
        // AppRunDialog finds the dialog by name, so the templates have to be registered first.
        RegisterOpenDialogTemplates();
        // The request travels as a pointer in the integer parameter and must stay alive until the
        // dialog closes.
        EXPECT_EQ(AppRunDialog(nullptr, "COPYFROMDLG", CopyFromDlgProc, reinterpret_cast<intptr_t>(&request)),
                  DLG_CANCEL);
        EXPECT_EQ(CurrentCase, active_);
        EXPECT_EQ(GetItemIntVar(active_, VRC_Modified), 0);
        DeleteStoreItem(library);
        SetCurrentItemOnly(active_);
    }
}

// The steps follow the nesting of the dialogs: OPENDLG comes back each time COPYFROMDLG is closed,
// and each confirmation opens while the step of COPYFROMDLG that caused it is still running.
TEST_F(CaseCopyTest, ImportCommandCopiesFromTwoLibrariesAndNeverWritesThem)
{
    const std::string first = WriteLibrary("First", [] {
        Ply("A", 100);
        Ply("B", 200);
        Laminate("L", 300, {"A", "B"});
    });
    const std::string second = WriteLibrary("Second", [] { Ply("Z", 100); });
    // Read before the command, to compare byte by byte afterwards.
    const std::string firstBytes = ReadWholeFile(first);
    const std::string secondBytes = ReadWholeFile(second);
    Handle options = GetCurrentItem(IT_GENERAL);
    steps_ = {
        // OPENDLG: an OK without a selected case keeps it open; then First.
        [](kvDialog* dialog) {
            EXPECT_EQ(AppGetText(AppGetControl(dialog, DLG_CANCEL)), "Close");
            EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 206)), (std::vector<std::string>{"First", "Second"}));
            EXPECT_EQ(DlgIsChecked(dialog, 203), 1);
            Handle waiting = CurrentCase;
            // Had the OK been accepted, the dialog would have gone on and the selection below
            // would have no list to work on.
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
            EXPECT_EQ(CurrentCase, waiting);
            Choose(206, {"First"}, DLG_OK)(dialog);
        },
        // COPYFROMDLG stays open over two imports: a ply (plies are offered
        // first), then a laminate.
        [](kvDialog* dialog) {
            Choose(106, {"B"}, DLG_OK)(dialog);
            // In this dialog 206 is the radio button for laminates; in OPENDLG the same number is
            // the list of cases.
            AppDispatchMessage(AnyWidget(dialog), 206, EV_CLICKED);
            Choose(106, {"L"}, DLG_OK)(dialog);
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        },
        Press(DLG_OK), // the confirmation of B
        Press(DLG_OK), // the confirmation of L
        Choose(206, {"Second"}, DLG_OK),
        [](kvDialog* dialog) {
            Choose(106, {"Z"}, DLG_OK)(dialog);
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        },
        Press(DLG_OK),
        Press(DLG_CANCEL), // OPENDLG closes
    };
    ImportFromLibraryCase(nullptr);
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(CurrentCase, active_);
    EXPECT_EQ(GetCurrentItem(IT_GENERAL), options);
    EXPECT_EQ(CaseList, nullptr) << "the listed cases are freed";
    // B was imported alone and stands first, A came with L, and Z came from the second library. B
    // was not asked about again because its times are equal.
    EXPECT_EQ(Names(active_, IT_PLY), (std::vector<std::string>{"B", "A", "Z"}));
    EXPECT_EQ(Names(active_, IT_LAMINATE), (std::vector<std::string>{"L"}));
    EXPECT_EQ(PlyNamesOf(Child(active_, IT_LAMINATE, "L")), (std::vector<std::string>{"A", "B"}));
    // L must use the B imported a moment earlier instead of bringing a second one.
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, Child(active_, IT_LAMINATE, "L"), 1), Child(active_, IT_PLY, "B"));
    EXPECT_NE(GetItemIntVar(active_, VRC_Modified), 0);
    EXPECT_EQ(ReadWholeFile(first), firstBytes);
    EXPECT_EQ(ReadWholeFile(second), secondBytes);
    EXPECT_EQ(AppGetCurrentDir(), savedFolder_) << "the program's folder is put back";
}

// A single step is enough: closing OPENDLG must open nothing further and must leave the case
// unmodified.
TEST_F(CaseCopyTest, ImportCloseAtOnceChangesNothing)
{
    WriteLibrary("First", [] { Ply("A", 100); });
    steps_ = {Press(DLG_CANCEL)};
    ImportFromLibraryCase(nullptr);
    EXPECT_EQ(CurrentCase, active_);
    EXPECT_TRUE(Names(active_, IT_PLY).empty());
    EXPECT_EQ(GetItemIntVar(active_, VRC_Modified), 0);
    EXPECT_EQ(CaseList, nullptr);
}

TEST_F(CaseCopyTest, AnUnreadableLibraryKeepsTheDialogOpenAndTheCaseCurrent)
{
    // The unknown section makes reading fail after the heading and name were accepted, so the case
    // is listed under its name but cannot be opened.
    folder_.Write("Broken.kdf", "[Korvan casefile]\r\nname=Broken\r\n[no such section]\r\n  x=1\r\n");
    steps_ = {[](kvDialog* dialog) {
                  Handle waiting = CurrentCase;
                  Choose(206, {"Broken"}, DLG_OK)(dialog);
                  EXPECT_EQ(CurrentCase, waiting);
                  // Closing here works only if the dialog has survived the failed OK. A
                  // COPYFROMDLG or a note would have found no step.
                  AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
              }};
    ImportFromLibraryCase(nullptr);
    EXPECT_EQ(CurrentCase, active_);
    EXPECT_TRUE(steps_.empty());
}

TEST_F(CaseCopyTest, ExportWritesTheSelectedPliesIntoTheLibraryFile)
{
    const std::string path = WriteLibrary("Lib", [] { Ply("Old", 1); });
    Handle a = Ply("A", 100);
    Handle b = Ply("B", 200);
    SetCurrentItemOnly(active_);
    // With a selection in the item view the command takes these plies and skips SELECTDLG.
    SetItemViewSelection({a, b}, IT_PLY);
    const int modified = GetItemIntVar(active_, VRC_Modified);
    steps_ = {[](kvDialog* dialog) {
                  EXPECT_EQ(AppGetText(AppGetControl(dialog, DLG_CANCEL)), "Cancel");
                  EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, 204)), 0);
                  EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, 205)), 0);
                  Choose(206, {"Lib"}, DLG_OK)(dialog);
              },
              Press(DLG_OK)};
    EXPECT_EQ(ExportToLibraryCase(nullptr, IT_PLY), 1);
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(shown_, (std::vector<std::string>{"OPENDLG", "MULTINOTE"})) << "the selection asks no SELECTDLG";
    EXPECT_EQ(CurrentCase, active_);
    // Export changes the library alone, so the active case keeps whatever modified state it had.
    EXPECT_EQ(GetItemIntVar(active_, VRC_Modified), modified);
    EXPECT_EQ(Names(active_, IT_PLY), (std::vector<std::string>{"A", "B"}));

    // Reads the file back into an empty case to check what is on disk. ReadCaseFile takes no path,
    // so the folder and file name are set on the current case first.
    Handle reread = OtherCase("", [] {});
    SetItemStringVar(VRC_CaseDir, reread, folder_.path().c_str());
    SetItemStringVar(VRC_CaseFile, reread, "Lib.kdf");
    ASSERT_EQ(ReadCaseFile(1, 0), 1);
    // Old was in the library first, but after writing and reading it stands behind the two
    // exported plies.
    EXPECT_EQ(Names(reread, IT_PLY), (std::vector<std::string>{"A", "B", "Old"}));
    EXPECT_EQ(GetItemTimeVar(VRP_Time, Child(reread, IT_PLY, "B")), 200);
    DeleteStoreItem(reread);
    SetCurrentItemOnly(active_);
    (void)path;
}

// Both rows return 0, so they are told apart by the message: a clash is dealt with in a note, a
// failed write is reported with the path and the system's error text.
TEST_F(CaseCopyTest, AFailedOrEmptyExportLeavesTheLibraryFileAsItWas)
{
    const std::string path = WriteLibrary("Lib", [] { Ply("A", 1); });
    const std::string before = ReadWholeFile(path);
    Handle a = Ply("A", 100);
    Handle b = Ply("B", 200);
    SetCurrentItemOnly(active_);

    struct Row {
        const char* what;
        std::vector<Handle> selection;
        bool failRename;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"only a clash: nothing exported, nothing written", {a}, false, {}},
        {"the write fails", {b}, true, {path + " " + std::strerror(EIO)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordedMessages().clear();
        SetItemViewSelection(row.selection, IT_PLY);
        // The failure comes at the rename, when the export itself has succeeded in memory. The
        // library file must still hold its old bytes.
        FileIo.rename = row.failRename ? [](const char*, const char*) {
            errno = EIO;
            return -1;
        } : SystemFileIo.rename;
        // The clash uses all three steps: the case, the confirmation and the note. The failing
        // write has no note, so the last step may remain and is cleared below.
        steps_ = {Choose(206, {"Lib"}, DLG_OK), Press(DLG_OK), Press(DLG_OK)};
        EXPECT_EQ(ExportToLibraryCase(nullptr, IT_PLY), 0);
        FileIo = SystemFileIo;
        steps_.clear();
        EXPECT_EQ(ReadWholeFile(path), before);
        // notes_ collects over both rows while the messages are cleared for each, so the lines of
        // earlier notes are filtered out as well.
        EXPECT_EQ(MessagesBeyondNotes(notes_), row.messages);
        EXPECT_EQ(CurrentCase, active_);
        EXPECT_EQ(Names(active_, IT_PLY), (std::vector<std::string>{"A", "B"}));
    }
}

// Only SELECTDLG has a step. Had Cancel led on to OPENDLG, the hook would have failed and shown_
// would hold two entries.
TEST_F(CaseCopyTest, ExportWithoutSelectionAsksAndCancelOpensNoCaseDialog)
{
    Ply("A", 100);
    SetCurrentItemOnly(active_);
    steps_ = {Press(DLG_CANCEL)};
    EXPECT_EQ(ExportToLibraryCase(nullptr, IT_PLY), 0);
    EXPECT_EQ(shown_, std::vector<std::string>{"SELECTDLG"});
    EXPECT_EQ(CurrentCase, active_);
}

} // namespace
