// The installed program itself: exit statuses and which stream gets what.
#include "app/batch/BatchCommand.h"
#include "support/Process.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

const std::string kProgram = QUILLON_BATCH_PROGRAM;

TEST(BatchProcess, ExitStatusesAndStreams) {
    const ProcessResult ok = RunProcess({kProgram, "--image", "0-F", "--dump", "8"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "00000008  FFFFFFFFFFFFFFFF\n");
    EXPECT_EQ(ok.err, "");

    const ProcessResult failed =
        RunProcess({kProgram, "--sum", "0-F", "--dump", "80000", "--sum", "0-F"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "00000000-0000000F 8-8SUM F0 8-16SUM 0FF0 16-16SUM FFF8\n");
    EXPECT_EQ(failed.err, "quillon-batch: Dump Address Error! (step 2, --dump)\n");

    const ProcessResult usage = RunProcess({kProgram});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "quillon-batch: no step given\n" + std::string(batch::UsageText()));

    const ProcessResult help = RunProcess({kProgram, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, batch::UsageText());
}

} // namespace
} // namespace quillon::test
