/*
 * Runs one real conversion of a text document whose folder and name hold a space and a dollar
 * sign, then prints any messages and lists the folders; nothing is asserted.
 */
#include <gtest/gtest.h>

#include "pipeline/driver.h"
#include "support/temp_dir.h"
#include "pipeline_support.h"

namespace quillon {
namespace {
TEST(PipelineSmoke, ConvertsATextDocument) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    host.rows = {dir.write("in put/hello $world.txt", "Hello, World.\nThis is a test.\n")};
    PushButton1_Click(host, real.services);
    for (auto& m : real.dialogs.messages()) std::cerr << "MSG: " << m << "\n";
    std::system(("ls -la '" + dir.str() + "/in put' " + dir.str() + "/quillon-*").c_str());
}
}  // namespace
}  // namespace quillon
