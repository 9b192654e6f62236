// The plain-text form of a result page: the text file, the clipboard text and
// the short version text shown in titles.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "rules/rules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Appends `text` in a field of `width` characters: padded with blanks on the
// left when right-aligned, else on the right, and cut to the width when longer.
void AppendCell(std::string& out, const std::string& text, int width, bool right)
{
    const size_t length = Utf8Length(text);
    const size_t field = static_cast<size_t>(width);
    if (length >= field) {
        out += text.substr(0, Utf8Prefix(text, field));
        return;
    }
    const std::string padding(field - length, ' ');
    out += right ? padding + text : text + padding;
}

// The page's report texts for one target bit, with `lineEnd` after each line.
std::string PageText(const ResultPage* page, int target, const char* lineEnd)
{
    std::string out;
    int currentLine = 0;
    for (int i = 0; i < page->count; ++i)
        if (page->Element(i).kind == RE_TEXT) {
            currentLine = page->Element(i).line;
            break;
        }
    bool inTable = false;
    std::vector<int> widths;
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind != RE_TEXT || (element.targets & target) == 0)
            continue;
        if (element.line != currentLine) {
            out += lineEnd;
            currentLine = element.line;
        }
        if ((element.textFlags & TEXT_TABLE_CELL) == 0) {
            out += element.text;
            inTable = false;
            continue;
        }
        if (!inTable) {
            widths.clear();
            TextTableColumnWidths(page, i, widths);
            inTable = true;
        }
        if ((element.textFlags & TEXT_AFTER_PREVIOUS) != 0)
            out += element.text;
        else if (element.column >= 0 && static_cast<size_t>(element.column) < widths.size())
            AppendCell(out, element.text, widths[static_cast<size_t>(element.column)],
                       (element.textFlags & TEXT_RIGHT) != 0);
    }
    out += lineEnd;
    return out;
}

} // namespace

size_t Utf8Length(std::string_view text)
{
    size_t length = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++length;
    return length;
}

size_t Utf8Prefix(std::string_view text, size_t characters)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters)
            return i;
    return text.size();
}

int TextTableColumnWidths(const ResultPage* page, int first, std::vector<int>& widths)
{
    int i = first;
    for (; i < page->count && (page->Element(i).textFlags & TEXT_TABLE_CELL) != 0 &&
           page->Element(i).kind == RE_TEXT;
         ++i) {
        const ResultElement& cell = page->Element(i);
        if ((cell.targets & TARGET_PRINT) == 0 || (cell.textFlags & TEXT_AFTER_PREVIOUS) != 0 || cell.column < 0)
            continue;
        const size_t column = static_cast<size_t>(cell.column);
        if (widths.size() <= column)
            widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], static_cast<int>(Utf8Length(cell.text)));
    }
    return i;
}

void WriteResultPageText(const ResultPage* page, std::FILE* file)
{
    if (page == nullptr || file == nullptr)
        return;
    const std::string text = PageText(page, TARGET_PRINT, "\n");
    std::fwrite(text.data(), 1, text.size(), file);
}

std::string BuildResultPageClipboardText(const ResultPage* page)
{
    return page != nullptr ? PageText(page, TARGET_SCREEN, "\r\n") : std::string();
}

namespace {

// The text of the regular file at `path`, empty when there is none (anything
// else at the path is left for the safe writer to refuse); false when it
// cannot be read.
bool ReadWholeTextFile(const std::string& path, std::string& text)
{
    text.clear();
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status))
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

bool SaveResultPageTextFile(const ResultPage* page, const std::string& path, bool append, std::string* error)
{
    // Appending rewrites the file through the safe writer too, so that only a
    // regular file is written, a write past the file-size limit is an error
    // and a failed append leaves the old text whole.
    std::string text;
    if (append && !ReadWholeTextFile(path, text)) {
        if (error != nullptr)
            *error = std::strerror(errno);
        return false;
    }
    text += PageText(page, TARGET_PRINT, "\n");
    return AppReplaceFile(path, text, error) == REPLACE_DONE;
}

std::string ShortVersionText(std::string_view version)
{
    size_t end = version.find('.');
    for (int point = 1; point < 3 && end != std::string_view::npos; ++point) {
        const size_t next = version.find('.', end + 1);
        const std::string_view number =
            version.substr(end + 1, next == std::string_view::npos ? next : next - end - 1);
        if (std::atoi(std::string(number).c_str()) == 0)
            break;
        end = next;
    }
    return std::string(version.substr(0, end));
}

std::string GetShortVersionText()
{
    return ShortVersionText(ProgramVersionText);
}
