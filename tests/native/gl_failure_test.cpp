// The start of the program on a machine whose render node is there but whose
// GL is refused, as GDK_DEBUG=gl-disable (a usual way round GPU trouble)
// refuses it. Built with AddressSanitizer, so that a freed error freed again
// ends the test; it needs a display, and its CTest entry brings one.
#include "gtk/rendering.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// GTK and fontconfig keep caches to the end of the process on purpose.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;
using namespace zavrek;

class RenderNodes : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zavrek-dri-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    void add(const char* name) const { std::ofstream(folder / name).put('\0'); }

    fs::path folder;
};

TEST_F(RenderNodes, OnlyARenderNodeCounts) {
    EXPECT_FALSE(gtk::rendering_facts_before_toolkit(folder).render_node_present);
    add("card0");
    EXPECT_FALSE(gtk::rendering_facts_before_toolkit(folder).render_node_present);
    add("renderD128");
    EXPECT_TRUE(gtk::rendering_facts_before_toolkit(folder).render_node_present);
}

TEST_F(RenderNodes, AGLContextThatCannotBeMadeLeavesThePlanAsItWas) {
    ASSERT_EQ(setenv("GDK_DEBUG", "gl-disable", 1), 0);
    add("renderD128");
    const shell::RenderingFacts facts = gtk::rendering_facts_before_toolkit(folder);
    ASSERT_TRUE(facts.render_node_present);
    const shell::RenderingPlan before = shell::plan_rendering(facts);
    gtk::apply_before_toolkit(before);
    ASSERT_TRUE(gtk_init_check()) << "no display: run under xvfb-run";

    EXPECT_EQ(gtk::gl_renderer(), "");
    const shell::RenderingPlan after = gtk::plan_with_toolkit(facts, before);
    EXPECT_EQ(after.hardware_gpu, before.hardware_gpu);
    EXPECT_EQ(after.reason, before.reason);
}

} // namespace
