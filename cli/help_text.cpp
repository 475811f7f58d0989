/*
 * Holds the wording of the help texts, one for the tool as a whole and one for each subcommand,
 * and returns each as a new std::string. Nothing is printed or parsed here, so a changed option or
 * default has to be carried into these texts by hand. Each text closes with the shared exit status
 * block, and the split text also takes in a table built from kSizePresets. The functions keep no
 * state and can be called in any order.
 */
#include "cli/help_text.h"

#include <cstdio>

#include "cli/volume_size.h"

namespace morvanta {
namespace {

// The digits are typed out, not taken from ExitCode in cli/exit_codes.h, so a new or renumbered
// code needs an edit in both places. Damage and a wrong password share status 4: a script cannot
// tell them apart by the number alone. The block starts without a blank line, so the text in front
// of it must end with one.
const char kExitCodes[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  the work failed (a file could not be read or written, no memory)\n"
    "  2  wrong command line, or settings that cannot work (volume size, naming\n"
    "     rules, an output that is a volume of the package, no terminal to ask\n"
    "     for a password)\n"
    "  3  cancelled (Ctrl-C, or an existing file was not overwritten)\n"
    "  4  not a package, a damaged or incomplete package, or a wrong password\n"
    "  (the manual page, morvanta-cli(1), lists every cause)\n";

// Makes one row for each entry of kSizePresets, in the order of the array, so a preset added there
// shows up in the split help without an edit here. If the array held only its end entry, the
// result would be empty and the heading in split_help() would stand without rows.
std::string preset_lines() {
    std::string lines;
    // The end is marked by an entry whose name is null; it must stay last, or the loop would read
    // past the array.
    for (const SizePreset *p = kSizePresets; p->name; ++p) {
        // The fixed part of a row takes 33 characters: 2 spaces, 12 for the name, 1 space, 10 for
        // the number, 6 for " bytes" and 2 spaces. With the newline and the closing NUL, 125
        // remain for the description. A longer one is cut by snprintf, and since the newline is
        // lost with it, the next row would run on behind.
        char line[160];
        // The widths are minimums: a name over 12 characters shifts its row and is not cut. Ten
        // digits hold 4294967295, the largest 32-bit number. The cast makes the argument match %lu
        // whatever integer type bytes has.
        std::snprintf(line, sizeof line, "  %-12s %10lu bytes  %s\n", p->name, static_cast<unsigned long>(p->bytes),
                      p->what);
        lines += line;
    }
    return lines;
}

}  // namespace

// Names the seven commands and leaves their options to each command's own text, so a new command
// needs a row here and a help function of its own. The sentence on --json has to agree with the
// texts of info, verify and split, the three that list that option.
std::string tool_help() {
    // The std::string is needed for the + below, as two character arrays cannot be added. The
    // adjacent literals form a single one, so each line must carry its own newline or it would
    // join the next.
    return std::string(
               "Usage: morvanta-cli COMMAND [OPTION]... FILE\n"
               "Cuts a file into the volumes of a Morvanta package and puts it back together.\n"
               "\n"
               "Commands:\n"
               "  split SOURCE          cut SOURCE into volumes\n"
               "  weld FIRST-VOLUME     rebuild the file from its volumes\n"
               "  extract FIRST-VOLUME  do what running the first volume does: rebuild the file,\n"
               "                        or unpack it when the package was made with --zip\n"
               "  info FIRST-VOLUME     show what the first volume says about its package\n"
               "  verify FIRST-VOLUME   check every volume of the package without writing anything\n"
               "  repair FIRST-VOLUME   rebuild missing or damaged volumes from the recovery files\n"
               "  recover-create FIRST-VOLUME --recovery PERCENT\n"
               "                        write recovery files (PAR 2.0) over an existing package\n"
               "\n"
               "FIRST-VOLUME may be any volume of the package: the tool takes the first volume\n"
               "beside it whose chain of volume names leads to it, and says which.\n"
               "info, verify and split take --json: one JSON document on the standard output.\n"
               "\n"
               "'morvanta-cli COMMAND --help' (or 'morvanta-cli help COMMAND') tells the\n"
               "options of each command.\n"
               "'morvanta-cli --version' tells the tool's version.\n"
               "'--' ends the options: a file name that starts with '-' goes after it\n"
               "(morvanta-cli split -- -notes.txt).\n"
               "Passwords are never given on the command line: they are typed on the terminal\n"
               "or read from the first line of a file (--password-file).\n"
               "\n") +
           kExitCodes;
}

// The defaults are plain text here and must change together with the code that applies them. With
// the default rule "*n - *d2" and first number 1, backup.tar gives "backup - 01": *n stands for
// backup and *d2 for 01. Suffixes count in powers of 1024, so the 100M of the example is 100 *
// 1048576 = 104857600 bytes.
std::string split_help() {
    // The 5174 bytes of a picture follow from the BMP layout: 14 + 40 bytes of headers, 256
    // palette entries of 4 bytes (1024) and 64 * 64 = 4096 one-byte pixels; rows of 64 need no
    // padding. By the rule 100 / volumes, the 20 percent of the report.pdf example covers one lost
    // volume out of five. The preset heading must stay at the end of this first literal, because
    // the rows are appended right behind it.
    return std::string(
               "Usage: morvanta-cli split SOURCE [-o OUTDIR] [OPTION]...\n"
               "Cuts SOURCE into the volumes of a package, written into OUTDIR (default: the\n"
               "current folder). Every volume but the last is exactly the volume size.\n"
               "SOURCE may be a pipe or a device (read to its end, as from <(command)), or -\n"
               "for the standard input, which needs --source-name; a package holds less than\n"
               "4294967295 bytes.\n"
               "\n"
               "Volumes:\n"
               "  -o, --output=OUTDIR     folder that receives the volumes (made when missing)\n"
               "  -s, --size=SIZE         largest volume size: bytes, a number with K, M or G\n"
               "                          (powers of 1024), or a preset below (default floppy-1.44)\n"
               "      --first-number=N    number of the first volume (default 1)\n"
               "      --first-rule=RULE   naming rule of the first volume (default \"*n - *d2\")\n"
               "      --next-rule=RULE    naming rule of every next volume (default \"*n - *d2\")\n"
               "      --first-ext=EXT     extension of a bare first volume (default \"mrv\")\n"
               "      --next-ext=EXT      extension of a bare next volume (default \"mrv\")\n"
               "      --first-dress=KIND  exe (default): the first volume runs the extractor;\n"
               "                          custom: a custom stub file (a small ZIP) goes first;\n"
               "                          bare: the data alone, for the welder\n"
               "      --next-dress=KIND   the same for every next volume\n"
               "      --first-stub=FILE   custom stub of the first volume (implies custom)\n"
               "      --next-stub=FILE    custom stub of every next volume (implies custom)\n"
               "      --name=TEXT         package name (*a in rules and texts)\n"
               "      --source-name=NAME  file name stored in the package, and *n in rules\n"
               "                          (default: SOURCE's own; needed with -)\n"
               "\n"
               "The extractor window of an exe or custom first volume:\n"
               "      --zip               unpack the welded file as a ZIP archive (SOURCE must\n"
               "                          end in .zip)\n"
               "      --extract-path=PATH  default extract path, with special sequences\n"
               "      --caption=TEXT      window caption (default \"Morvanta Extractor\")\n"
               "      --description=TEXT  description (default \"Extracting \\\"*a\\\" (*n.*x)\")\n"
               "      --about=TEXT        text of the About box\n"
               "      --image=FILE        64x64 256-colour BMP of 5174 bytes (default\n"
               "                          default_leftside_bitmap.bmp beside the tool)\n"
               "      --mask=FILE         its mask, a BMP of 5174 bytes (default\n"
               "                          default_leftside_mask.bmp beside the tool)\n"
               "      --message=TEXT      message shown when a next volume is run\n"
               "\n"
               "Recovery files (PAR 2.0, beside the volumes, named after the source file):\n"
               "      --recovery=PERCENT  recovery data in percent of the package (1 to 100);\n"
               "                          a lost volume needs 100 / volumes percent\n"
               "      --recovery-files=N  spread it over N files (default: each no larger than\n"
               "                          a volume)\n"
               "\n"
               "Encryption:\n"
               "      --encrypt           scramble the data with a password typed twice\n"
               "      --password-file=FILE  encrypt with the first line of FILE (- reads stdin)\n"
               "  The password scrambles the data so that a casual reader cannot read it; it is\n"
               "  not cryptographic protection. If you need secrecy, encrypt the file with a\n"
               "  real encryption tool before you split it.\n"
               "\n"
               "Existing files:\n"
               "  -f, --force             replace existing volumes (and recovery files) once\n"
               "                          the new package is whole\n"
               "      --skip-existing     give the first volume the next free number instead\n"
               "                          (its rule must hold *d, *h or *a)\n"
               "  Without either, a terminal is asked; otherwise the split stops. Every name\n"
               "  is settled before anything is written; a split that does not finish leaves\n"
               "  nothing, and the files it would replace as they were.\n"
               "\n"
               "      --json              the volumes and recovery files written as one JSON\n"
               "                          document on the standard output (the fields are in\n"
               "                          morvanta-cli(1))\n"
               "  -q, --quiet             no progress line\n"
               "  -h, --help              this text\n"
               "\n"
               "Volume size presets:\n") +
           preset_lines() +
           "\n"
           "Rules: ** a star, *n source name, *x source extension, *a package name,\n"
           "*dW *hW *aW the volume number in decimal, hexadecimal or base 36, W digits.\n"
           "Headpiece.stu, Tailpiece.stu and the default pictures and custom stubs are\n"
           "read from the tool's own folder, or when it holds none of them, from\n"
           "../share/morvanta beside it (where cmake --install puts them).\n"
           "\n"
           "Examples:\n"
           "  morvanta-cli split backup.tar -s cd-700 -o /media/burn\n"
           "  morvanta-cli split photos.zip --zip --name Photos --encrypt\n"
           "  morvanta-cli split disk.img -s 100M --first-dress bare --next-dress bare\n"
           "  morvanta-cli split report.pdf --recovery 20\n"
           "\n" +
           kExitCodes;
}

// The forms of -o differ in who names the file: "-o restored.tar" does so itself, while "-o
// restored/" leaves the package's stored name in that folder. The volume in the example is quoted
// because the default naming rule puts spaces around the dash; without quotes a shell would pass
// three arguments.
std::string weld_help() {
    return std::string(
               "Usage: morvanta-cli weld FIRST-VOLUME [-o OUTPUT] [--password-file FILE] [--force]\n"
               "                         [--ignore-recovery]\n"
               "Rebuilds the file from the package that starts at FIRST-VOLUME. The further\n"
               "volumes are looked for beside it. Every volume's checksum is tested. The file\n"
               "is written beside the output and given its name only when every checksum has\n"
               "matched: after any failure nothing is left under that name, and an existing\n"
               "file stays as it was. A volume of the package is never taken as the output.\n"
               "\n"
               "  -o, --output=OUTPUT     file to write; a folder to write it into (one that\n"
               "                          exists, or a path ending in a separator); - for the\n"
               "                          standard output. Missing folders are made. (default:\n"
               "                          the package's file name, in the current folder)\n"
               "      --password-file=FILE  password of an encrypted package, the first line of\n"
               "                          FILE (- reads stdin); otherwise it is asked for\n"
               "  -f, --force             overwrite an existing output file (a device or pipe\n"
               "                          named with -o is written to without asking)\n"
               "      --ignore-recovery   go by the volumes' own checks alone: recovery files\n"
               "                          beside the package are not consulted\n"
               "  -q, --quiet             no progress line\n"
               "  -h, --help              this text\n"
               "\n"
               "Example:\n"
               "  morvanta-cli weld \"backup - 01.exe\" -o restored.tar\n"
               "\n") +
           kExitCodes;
}

// The differences from weld are what a reader must find here: the target is a folder, existing
// files can be kept, and only one missing level is made. With "-C a/b" and a present, b is
// created; with a missing as well, two levels would be needed. --force and --skip-existing share
// one bracket because they are alternatives.
std::string extract_help() {
    return std::string(
               "Usage: morvanta-cli extract FIRST-VOLUME [-C FOLDER] [--password-file FILE]\n"
               "                            [--force | --skip-existing] [--ignore-recovery]\n"
               "Does what running the first volume does, without a window. The file is\n"
               "rebuilt into FOLDER under the name stored in the package; a package made with\n"
               "--zip is rebuilt into a temporary file in FOLDER and unpacked there instead\n"
               "(the temporary file is removed in every case). Archive entries that would lead\n"
               "outside FOLDER (\"..\", absolute names, drive letters) stop the unpacking.\n"
               "The further volumes are looked for beside FIRST-VOLUME. The first volume must\n"
               "carry the extractor (exe or custom dress); bare ones are for 'weld'.\n"
               "\n"
               "  -C, --directory=FOLDER  folder to extract into (default: the current folder);\n"
               "                          one missing level is created\n"
               "      --password-file=FILE  password of an encrypted package, the first line of\n"
               "                          FILE (- reads stdin); otherwise it is asked for\n"
               "  -f, --force             overwrite existing files\n"
               "      --skip-existing     keep existing files and go on\n"
               "      --ignore-recovery   go by the volumes' own checks alone: recovery files\n"
               "                          beside the package are not consulted\n"
               "  -q, --quiet             no closing message\n"
               "  -h, --help              this text\n"
               "Without --force or --skip-existing a terminal is asked about each existing\n"
               "file (yes, no, all, quit); otherwise existing files stop the extraction.\n"
               "\n"
               "Example:\n"
               "  morvanta-cli extract \"photos - 01.exe\" -C restored\n"
               "\n") +
           kExitCodes;
}

// The options for passwords, overwriting and quiet runs are absent because info has none of them
// to offer. The JSON fields are left to the manual page, as in the split and verify texts, so a
// new field needs no edit here.
std::string info_help() {
    return std::string(
               "Usage: morvanta-cli info FIRST-VOLUME [--json]\n"
               "Shows what the first volume says about its package: its dress, the number of\n"
               "volumes, the source file name, the flags, the texts of the extractor window,\n"
               "and the volumes of the chain as far as they are found beside it.\n"
               "FIRST-VOLUME may be any volume of the package.\n"
               "\n"
               "      --json              all of it as one JSON document on the standard output\n"
               "                          (the fields are in morvanta-cli(1))\n"
               "  -h, --help              this text\n"
               "\n") +
           kExitCodes;
}

// Scripts can build on two statements in this text: status 4 when a volume is missing, damaged or
// foreign, and with --json a standard output that holds nothing but the document. A change to what
// verify prints has to keep both true.
std::string verify_help() {
    // The second usage line is indented by the length of "Usage: morvanta-cli verify ", 27
    // characters, where weld needs 25; renaming a command shifts it.
    return std::string(
               "Usage: morvanta-cli verify FIRST-VOLUME [--password-file FILE] [--ignore-recovery]\n"
               "                           [--json]\n"
               "Walks the whole package without writing anything and tests every volume's\n"
               "checksum. Names each volume that is missing, damaged or of another package,\n"
               "and exits with 4 when there is one. When recovery files lie beside it, tells\n"
               "whether they would be enough to repair the package (see repair).\n"
               "\n"
               "      --password-file=FILE  password of an encrypted package, the first line of\n"
               "                          FILE (- reads stdin); otherwise it is asked for\n"
               "      --ignore-recovery   go by the volumes' own checks alone: recovery files\n"
               "                          beside the package are not consulted\n"
               "      --json              each volume's verdict and the recovery files' state as\n"
               "                          one JSON document on the standard output, nothing else\n"
               "                          there (the fields are in morvanta-cli(1))\n"
               "  -q, --quiet             no progress line and no listing of good volumes\n"
               "  -h, --help              this text\n"
               "\n") +
           kExitCodes;
}

}  // namespace morvanta

namespace morvanta {

// --force has another meaning here than for weld or extract: it does not permit overwriting an
// output, it lifts the hold on volumes that are sound in themselves but differ from the recovery
// files. Say volume 3 is missing and volume 5 is such a sound but different one: without --force
// nothing is changed, not even volume 3, since rebuilding 5 could replace newer data with older.
std::string repair_help() {
    return std::string(
               "Usage: morvanta-cli repair FIRST-VOLUME [--password-file FILE] [--force]\n"
               "Reads the recovery files (*.par2) beside FIRST-VOLUME, checks every volume\n"
               "they name, and rebuilds the missing and damaged volumes byte for byte when the\n"
               "recovery data is enough. A damaged volume is kept as NAME.damaged. When it is\n"
               "not enough, nothing is changed and the number of missing blocks is told.\n"
               "A volume that differs from the recovery files but passes its own checks (size,\n"
               "chain, checksum) may be newer than they are: then nothing is changed, unless\n"
               "--force. Any PAR 2.0 program repairs the set's way: par2 repair NAME.par2\n"
               "\n"
               "      --password-file=FILE  password of an encrypted package, to check its\n"
               "                          volumes' checksums (else it is asked for)\n"
               "  -f, --force             rebuild every volume that differs from the recovery\n"
               "                          files, even one that passes its own checks\n"
               "  -q, --quiet             no progress line and no listing of good volumes\n"
               "  -h, --help              this text\n"
               "\n") +
           kExitCodes;
}

// The percent rule and the --recovery-files default also stand in split_help(), so a change
// belongs in both. For a package of 10 volumes the rule asks 10 percent for one lost volume. The
// short form -r is listed only here; split spells out --recovery.
std::string recover_create_help() {
    // The closing sentence on damaged packages has a reason: recovery data computed over a damaged
    // volume would later restore the damage.
    return std::string(
               "Usage: morvanta-cli recover-create FIRST-VOLUME --recovery PERCENT\n"
               "                                   [--recovery-files N] [--password-file FILE]\n"
               "                                   [--force]\n"
               "Writes PAR 2.0 recovery files over the volumes of the package that starts at\n"
               "FIRST-VOLUME, beside them: NAME.par2 and NAME.volXX+YY.par2, NAME being the\n"
               "source file's name without its extension.\n"
               "\n"
               "  -r, --recovery=PERCENT  recovery data in percent of the package (1 to 100);\n"
               "                          a lost volume needs 100 / volumes percent\n"
               "      --recovery-files=N  spread it over N files (default: each no larger than\n"
               "                          a volume)\n"
               "  -f, --force             replace the package's recovery set (its files are\n"
               "                          removed once the new set is in place)\n"
               "      --password-file=FILE  the password of an encrypted package, to check\n"
               "                          the volumes (else it is asked for)\n"
               "  -q, --quiet             no progress line and no list of the files written\n"
               "  -h, --help              this text\n"
               "\n"
               "Every volume is checked first; a damaged package gets no recovery files.\n"
               "\n") +
           kExitCodes;
}

}  // namespace morvanta
