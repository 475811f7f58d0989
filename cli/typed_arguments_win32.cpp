#include <windows.h>
#include <shellapi.h>

#include "cli/typed_arguments.h"
#include "platform/ansi_text_win32.h"

namespace morvanta {

bool arguments_as_typed(std::string *altered) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return true;  // nothing to compare with: the arguments are taken as they came
    bool typed = true;
    for (int i = 1; i < count && typed; ++i) typed = ansi_code_page_holds(arguments[i], altered);
    LocalFree(arguments);
    return typed;
}

}  // namespace morvanta
