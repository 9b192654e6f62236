// The short version text that result pages and generated comments show.
#include "macro/macro.h"

#include "rules/rules.h"

#include <string_view>

std::string GetShortVersionText()
{
    const std::string_view version = ProgramVersionText;
    size_t end = version.find('.');
    while (end != std::string_view::npos) {
        const size_t next = version.find('.', end + 1);
        const std::string_view component =
            version.substr(end + 1, next == std::string_view::npos ? next : next - end - 1);
        if (component == "0")
            break;
        end = next;
    }
    return std::string(version.substr(0, end));
}
