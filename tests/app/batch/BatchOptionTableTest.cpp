// What is made of the option table besides the parser: the bash completion,
// and the man page held to it.
#include "app/batch/BatchOptionTable.h"

#include "app/batch/BatchCompletion.h"
#include "support/Process.h"
#include "support/RowName.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Every option name the table declares: steps, their options, global options.
std::set<std::string> TableOptions() {
    std::set<std::string> names;
    for (const batch::StepSpec& step : batch::BatchSteps()) {
        names.emplace(step.name);
        for (const batch::OptionSpec& o : step.options) {
            names.emplace(o.name);
        }
    }
    for (const batch::GlobalOption& g : batch::GlobalOptions()) {
        names.emplace(g.name);
        if (!g.shortName.empty()) {
            names.emplace(g.shortName);
        }
    }
    return names;
}

std::string Listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        text += " " + n;
    }
    return text;
}

TEST(BatchOptionTable, ManPageNamesEveryOptionAndNoOther) {
    std::ifstream in(QUILLON_BATCH_MAN_PAGE);
    ASSERT_TRUE(in) << QUILLON_BATCH_MAN_PAGE;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Options as groff spells them: \-\-fill\-gaps, \-h. "--option" stands for
    // any option in the page's note on joined values.
    std::set<std::string> named;
    const std::regex option(R"((^|[^\\a-zA-Z0-9])(\\-\\-[a-z0-9]+(\\-[a-z0-9]+)*|\\-[hV])\b)");
    for (std::sregex_iterator m(page.begin(), page.end(), option), end; m != end; ++m) {
        named.insert(std::regex_replace((*m)[2].str(), std::regex(R"(\\-)"), "-"));
    }
    named.erase("--option");
    const std::set<std::string> table = TableOptions();
    std::set<std::string> missing;
    std::set<std::string> extra;
    std::set_difference(table.begin(), table.end(), named.begin(), named.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(named.begin(), named.end(), table.begin(), table.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_EQ(Listed(missing), "") << "options of the table the man page does not name";
    EXPECT_EQ(Listed(extra), "") << "options the man page names that the table does not have";
}

struct CompletionCase {
    std::string name;
    std::string words; // after the program's name; the last is being completed
    std::string offered;
};

class BatchCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(BatchCompletion, OffersWhatTheStepTakesThere) {
    if (!OnPath("bash")) {
        GTEST_SKIP() << "bash is not on PATH";
    }
    TempDir dir;
    {
        std::ofstream script(dir.file("quillon-batch"));
        script << batch::CompletionScript();
    }
    // The words as bash splits the line, an empty one at the end when the line
    // ends in a space; then what the completion offers for the last one.
    const std::string complete =
        "source \"$1\"; read -ra COMP_WORDS <<<\"quillon-batch $2\"; "
        "[[ $2 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "_quillon_batch; printf '%s\\n' \"${COMPREPLY[*]}\"";
    const ProcessResult run =
        RunProcess({"bash", "-c", complete, "bash", dir.file("quillon-batch"), GetParam().words});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, GetParam().offered + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchCompletion,
    ::testing::Values(
        // The same option offers what it means in its step.
        CompletionCase{"save_format", "--save out.x --format ", "BIN HEX S"},
        CompletionCase{"export_format", "--export out.x --format ", "HEX S BIN UF2 DFU TI-TXT C"},
        CompletionCase{"algorithm_alias_in_any_case", "--checksum 0-F --algorithm x", "X-25"},
        CompletionCase{"custom_refin", "--checksum 0-F --refin y", "YES"},
        // Nothing for a step's byte; a repeatable option again, a given one not.
        CompletionCase{"fill_byte", "--fill 0-F ", ""},
        CompletionCase{"ignore_again", "--compare a --ignore 0-F --i", "--ignore"},
        CompletionCase{"window_once", "--load a --window 0-F --w", ""},
        CompletionCase{"first_word", "--h", "--help"},
        CompletionCase{"global_before_steps", "--image 0-F --s", "--sum --save --strict"},
        // An export offers the options of its format only, by name or by
        // --format; without either, all of them.
        CompletionCase{"export_hex_by_name", "--export out.hex --s", "--sum --save --start --swap"},
        CompletionCase{"export_s_by_name", "--export out.S19 --s",
                       "--sum --save --srec-type --start --swap"},
        CompletionCase{"export_by_format", "--export out.x --format s --h", "--header"}),
    RowName());

} // namespace
} // namespace quillon::test
