/*
 * Looks for exact option words among the call's arguments; --help wins when --version is given
 * too, and nullopt tells the caller to go on starting.
 */
#include "app/command_line.h"

#include "app_version.h"
#include "invoice_journal_help.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

bool hasOption(int argc, char** argv, const char* option) {
    // Starts at 1 because argv[0] conventionally holds the program's name.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

std::optional<int> answerInformationOptions(int argc, char** argv) {
    if (hasOption(argc, argv, "--help") || hasOption(argc, argv, "-h")) {
        std::fputs(program_texts::kInvoiceJournalHelp, stdout);
        return 0;
    }
    if (hasOption(argc, argv, "--version")) {
        std::printf("invoice-journal %s\n", app_version::kVersion);
        return 0;
    }
    return std::nullopt;
}

bool wantsUserFolder(int argc, char** argv) { return hasOption(argc, argv, "--user-folder"); }

}  // namespace app
