// The text --help prints: the synopsis of every step made from the option
// table, between notes that hold what the table cannot say.
#include "app/batch/BatchCommand.h"
#include "app/batch/BatchOptionTable.h"

#include <algorithm>
#include <vector>

namespace quillon::batch {

namespace {

// The longest line Wrapped builds from several units, without its newline. The notes below are
// broken by hand and do not follow this value.
constexpr std::size_t kWidth = 79;
constexpr std::string_view kStepIndent = "  ";
// Deeper than the step indent, so that continued lines and notes are seen to belong to the step
// above them.
constexpr std::string_view kMoreIndent = "      ";

constexpr std::string_view kIntro =
    "Runs the steps in the order given on one memory image (default\n"
    "00000000-0007FFFF, every byte FF). Steps:\n";

// Plain text that nothing ties to the code: the extensions, the digest names, the defaults and
// limits such as the 64 bytes of a pattern must be changed here by hand when they change
// elsewhere.
constexpr std::string_view kNotes =
    "All numbers but N are hex, with or without 0x: addresses 1 to 8 digits,\n"
    "OFFSET an optional sign and up to 8 digits, BYTE and the record length 1 or\n"
    "2 digits; LAST is inclusive. An option and its value may be joined by =\n"
    "(--load=app.hex).\n"
    "The window and the ranges default to the whole image, the record length to\n"
    "10. --save may leave out --format when the name ends in .hex .ihx .ihex\n"
    "(HEX), .s .s19 .s28 .s37 .srec .mot .sx (S) or .bin (BIN). Choices may be\n"
    "given in any letter case. Output files are replaced without a question.\n"
    "--map prints the ranges written so far (by loads and fills), one FIRST-LAST\n"
    "a line; --fill-gaps sets the bytes of the range that nothing has written yet.\n"
    "--as sets the format in place of the rule by name and content; ELF, UF2,\n"
    "DFU and TI-TXT files load only with --as; --family (UF2, a family's name or\n"
    "hex ID) and --alt (DFU, decimal) load only some of their blocks or targets.\n"
    "HEXBYTES are pairs of hex digits (spaces between pairs allowed, no 0x);\n"
    "--put-number's --width counts bytes, its VALUE is unsigned; --fill-pattern\n"
    "repeats 1 to 64 bytes from FIRST, the last copy cut at LAST. A digest\n"
    "(SHA-1, SHA-224, SHA-256, SHA-384, SHA-512, SHA3-256, MD5) is stored in its\n"
    "own byte order: --store without --endian.\n"
    "--compare loads FILE as --load would into an image of its own and prints the\n"
    "ranges written in either that differ, one a line, then a summary line; the\n"
    "image is not changed.\n"
    "--export writes a file that every common reader reads alike (one kind of HEX\n"
    "base record, no record across 64 KiB; one S-record type and its end record),\n"
    "by default of the written span; it prints each file written as FILE\n"
    "FIRST-LAST in the file's own addresses. --format may be left out for .uf2\n"
    "(UF2), .dfu (DFU) and .c (C) as for --save; .txt takes --format TI-TXT.\n"
    "UF2, DFU and TI-TXT hold only the written bytes; --family is UF2's, --vid\n"
    "--pid --bcd --alt --target-name DFU's, --symbol C's.\n"
    "Warnings go to stderr: a load that writes over bytes written before with\n"
    "other values, a load that leaves bytes outside its window, a HEX --save\n"
    "that the common readers take differently. --strict makes any warning fail\n"
    "the run like a failed step.\n"
    "--print-command (anywhere) prints after the last step a command that makes\n"
    "the image again: its range, loads, fills, patches and stored checksums.\n"
    "--json prints one JSON document on stdout when the run ends, whatever the\n"
    "outcome: each step's results, warnings and error (the schema is\n"
    "/usr/share/quillon/quillon-batch.schema.json).\n"
    "FILE - is standard input (--load, --compare: read once, whole) or standard\n"
    "output (--save, --ysm, --export: one step, with --format); the lines the\n"
    "steps print go to stderr then.\n";

// Repeats the values of the kExit constants in BatchRunner.h and has to be kept in step with them.
constexpr std::string_view kExitStatus =
    "Exit status: 0 when every step succeeded, 1 when a step failed (no later\n"
    "step runs), 2 for a usage error (no step runs), 3 when every step succeeded\n"
    "and a compare found a difference.\n";

// "--x VALUE", or "--x" for a switch.
std::string Spelt(std::string_view name, const std::string& metavar) {
    return metavar.empty() ? std::string(name) : std::string(name) + " " + metavar;
}

// The units, as many a line as fit in kWidth.
std::string Wrapped(const std::vector<std::string>& units, std::string_view indent) {
    std::string text;
    std::string line(indent);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The 1 is the joining space: after a line of 70 characters a unit of 8 still fits, making
        // 79, while one of 9 starts a new line. The first unit is never moved down, which would
        // leave a line of bare indent, and a unit too long for any line is kept whole.
        if (i > 0 && line.size() + 1 + units[i].size() > kWidth) {
            text += line + "\n";
            // Continued lines use the deeper indent whatever indent the first line had.
            line = std::string(kMoreIndent) + units[i];
        } else {
            line += (i > 0 ? " " : "") + units[i];
        }
    }
    return text + line + "\n";
}

// Builds one step's part of the help: the name with its operands, then each option in the table's
// order, bracketed as its shown value says. Options marked InNote are collected apart and appear
// only if the step has a note with a place for them.
std::string StepLines(const StepSpec& step) {
    std::string head(step.name);
    for (const OptionSpec& operand : step.operands) {
        head += " " + Metavar(operand);
    }
    // Name and operands form one unit, so a line break never separates them.
    std::vector<std::string> synopsis = {head};
    std::vector<std::string> note;
    for (const OptionSpec& o : step.options) {
        const std::string spelt = Spelt(o.name, Metavar(o));
        // Both join the bracket the previous option opened.
        const auto insertBeforeClose = [&](const std::string& inner) {
            // The last bracket is the outermost one, so later options land inside the group but
            // after any nested one: "[--a [--b]]" becomes "[--a [--b] [--c]]". It also works
            // before the dots of a repeated option. The preceding unit must contain a bracket, as
            // insert throws when rfind finds none; such an option therefore cannot follow a
            // required one directly.
            std::string& previous = synopsis.back();
            previous.insert(previous.rfind(']'), inner);
        };
        switch (o.shown) {
        case Shown::Optional:
            synopsis.push_back("[" + spelt + "]");
            break;
        case Shown::Required:
            synopsis.push_back(spelt);
            break;
        case Shown::Repeated:
            synopsis.push_back("[" + spelt + "]...");
            break;
        case Shown::WithPrevious:
            insertBeforeClose(" " + spelt);
            break;
        case Shown::InsidePrevious:
            insertBeforeClose(" [" + spelt + "]");
            break;
        case Shown::InNote:
            note.push_back(spelt);
            break;
        }
    }
    std::string text = Wrapped(synopsis, kStepIndent);
    if (!step.note.empty()) {
        // The marker {} shows where the InNote options go. Each becomes a unit of its own, so the
        // line can break between them.
        const std::size_t at = step.note.find("{}");
        std::vector<std::string> units;
        if (at != std::string_view::npos) {
            // Leaves out the space before the marker, as Wrapped puts its own between units. A
            // marker at the very start has no such space, hence the separate case.
            units.emplace_back(step.note.substr(0, at == 0 ? 0 : at - 1));
            units.insert(units.end(), note.begin(), note.end());
            // Skips the two characters of the marker and the space after it. When the marker ends
            // the note, at + 3 would lie past the end and substr would throw, so min holds it to
            // the length.
            units.emplace_back(step.note.substr(std::min(at + 3, step.note.size())));
        } else {
            units.emplace_back(step.note);
        }
        // A marker at either end leaves an empty piece, which would show up as a stray space.
        std::erase_if(units, [](const std::string& u) { return u.empty(); });
        text += Wrapped(units, kMoreIndent);
    }
    return text;
}

// Sorts the global options into three places: those that may stand anywhere follow STEP..., other
// run options precede it, and those that do something else than run the steps are listed with
// their help near the end.
std::string MakeUsage() {
    std::string text = "Usage: quillon-batch";
    std::string anywhere;
    std::vector<std::pair<std::string, std::string_view>> actions; // "-h, --help", its help
    for (const GlobalOption& g : GlobalOptions()) {
        const std::string spelt = "[" + Spelt(g.name, std::string(KindMetavar(g.kind))) + "]";
        if (g.action != Command::Action::Run) {
            actions.emplace_back(std::string(g.shortName) + ", " + std::string(g.name), g.help);
        } else if (g.anywhere) {
            anywhere += " " + spelt;
        } else {
            text += " " + spelt;
        }
    }
    text += " STEP..." + anywhere + "\n";
    text += kIntro;
    for (const StepSpec& step : BatchSteps()) {
        text += StepLines(step);
    }
    text += kNotes;
    // The longest name sets the column. Shorter ones are padded to it plus two spaces: if the
    // longest has 13 characters, "-h, --help" with its 10 gets 5.
    std::size_t column = 0;
    for (const auto& a : actions) {
        column = std::max(column, a.first.size());
    }
    for (const auto& [names, help] : actions) {
        text +=
            "  " + names + std::string(column - names.size() + 2, ' ') + std::string(help) + "\n";
    }
    return text + std::string(kExitStatus);
}

} // namespace

// The text is built on the first call and kept in a static, so the returned view stays valid until
// the program ends.
std::string_view UsageText() {
    static const std::string usage = MakeUsage();
    return usage;
}

} // namespace quillon::batch
