// Helpers of the case-file tests: a store with the shipped user-interface
// texts and a scratch folder, the messages of AppMessage recorded as batch-log
// lines, and cases written, parsed and read back.
#pragma once

#include "store/store_fixture.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <string>
#include <vector>

class CaseFileTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        RecordedMessages().clear();
        CaseReadContext = CRC_GUI_OPEN;
        FileIo = SystemFileIo;
    }

    void TearDown() override
    {
        FileIo = SystemFileIo;
        CaseReadContext = CRC_UNSET;
        FreeOptionDefaults();
        FreeTextTable();
        TxiValidCount = 0;
        StoreTest::TearDown();
    }

    static const std::vector<std::string>& Messages() { return RecordedMessages(); }

    // A new case, not listed, made current, with the folder and file name.
    static Handle NewCurrentCase(const std::string& folder = "", const std::string& file = "")
    {
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        if (!folder.empty())
            SetItemStringVar(VRC_CaseDir, caseItem, folder.c_str());
        if (!file.empty())
            SetItemStringVar(VRC_CaseFile, caseItem, file.c_str());
        return caseItem;
    }

    // Reads the file into a new current case with ReadCaseFile (quiet as given,
    // keeping no defaults) and returns its result.
    int ReadIntoNewCase(const std::string& file, int quiet = 0)
    {
        NewCurrentCase(folder_.path(), file);
        return ReadCaseFile(quiet, 0);
    }

    // Parses every section of the file into a new current case, without the
    // checks and repairs of ReadCaseFile; returns the last result of
    // ParseCaseSections (0 after a whole file).
    int ParseIntoNewCase(const std::string& path, int quiet = 0)
    {
        NewCurrentCase();
        CaseFileReader reader;
        EXPECT_TRUE(OpenCaseFileReader(reader, path));
        int result = 0;
        while ((result = ParseCaseSections(reader, 0, quiet, 0)) == 1) {
        }
        lastWarnings_ = reader.warnings;
        return result;
    }

    // The first item of the type in the subtree, children in order.
    static Handle FirstOfType(Handle item, int type)
    {
        if (item == nullptr)
            return nullptr;
        if (item->type == type)
            return item;
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            if (Handle found = FirstOfType(child, type))
                return found;
        return nullptr;
    }

    static std::vector<Handle> ChildrenOfType(Handle item, int type)
    {
        std::vector<Handle> children;
        for (Handle child = item ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
            if (child->type == type)
                children.push_back(child);
        return children;
    }

    static std::string TextOf(int var, Handle item)
    {
        const char* text = GetItemStringVar(var, item);
        return text != nullptr && text != NullText ? text : "<none>";
    }

    // The lines of a file without their CR LF ends.
    static std::vector<std::string> FileLines(const std::string& path)
    {
        std::string text = ReadWholeFile(path);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    ScratchFolder folder_;
    std::vector<std::string> lastWarnings_;

private:
    MessageRecorder messages_;
};
