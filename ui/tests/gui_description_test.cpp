/*
 * Tests loading the GUI description, a set of window templates plus a default bar layout. The file
 * at ORVALIS_GUI_FILE is compared with the copy BuildShippedGuiDescription builds in code. Further
 * tests cover files with the wrong root or cut short, the path PathFor builds, and WindowTemplate
 * cloning, attaching and storing. The maker registry for GUI object classes is checked as well.
 */
#include "ui/gui_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/byte_stream.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/tool_bar_defaults.h"

namespace fs = std::filesystem;

namespace {

// Writes bytes to a file of the given name in the system temp folder and returns its path. The
// stream closes when f leaves scope, before the caller reads the file; callers remove the file
// themselves.
fs::path TempFile(const char* name, const std::string& bytes) {
  fs::path p = fs::temp_directory_path() / name;
  std::ofstream f(p, std::ios::binary);
  f << bytes;
  return p;
}

}  // namespace

TEST(GuiDescription, ShippedFileReadsBackIntoAnEqualObject) {
  GuiDescription built;
  BuildShippedGuiDescription(built);
  GuiDescription loaded;
  loaded.Load(ORVALIS_GUI_FILE);
  // Equality covers template contents, as the caption change below shows, so any drift between
  // code and file fails here.
  EXPECT_TRUE(loaded == built);
  ASSERT_EQ(loaded.templates.Size(), size_t(kShippedTemplateCount));
  const WindowTemplate* t = loaded.TemplateAt(kTemplatePropertyList);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name.str(), "Property List");
  EXPECT_EQ(t->templateIndex, kTemplatePropertyList);
  ASSERT_EQ(loaded.defaultLayout.bars.Size(), 3u);
  EXPECT_EQ(loaded.defaultLayout.bars[0]->barId, kBarIdA);
  EXPECT_TRUE(loaded.defaultLayout.flatButtons);

  // A changed template no longer compares equal.
  loaded.TemplateAt(0)->caption = "anders";
  EXPECT_FALSE(loaded == built);
}

TEST(GuiDescription, RootOfAnotherClassOrDamagedFileKeepsConstructedState) {
  // A container whose root is a bar layout, not a description.
  BarLayout other;
  BuildDefaultToolBars(other);
  DWriter writer;
  // The container is well formed but its root is a BarLayout, so Load has to reject it by root
  // class rather than by a read error.
  fs::path wrongRoot = TempFile("g1_wrong_root.ime", writer.SaveToMemory(other));
  GuiDescription d;
  d.Load(wrongRoot.string());
  // Nothing of the wrong root is kept: no templates, no bars, and the layout flags at their
  // constructed values.
  EXPECT_EQ(d.templates.Size(), 0u);
  EXPECT_EQ(d.defaultLayout.bars.Size(), 0u);
  EXPECT_TRUE(d.defaultLayout.flatButtons);
  EXPECT_FALSE(d.defaultLayout.textLabels);

  std::string good;
  ASSERT_TRUE(ReadWholeFile(ORVALIS_GUI_FILE, good));
  // Cutting the last 5 bytes makes the read fail partway, and the test expects no templates to
  // survive the partial read.
  fs::path truncated = TempFile("g1_truncated_gui.ime", good.substr(0, good.size() - 5));
  d.Load(truncated.string());
  EXPECT_EQ(d.templates.Size(), 0u);
  d.Load("/nonexistent/Gui.ime");
  EXPECT_EQ(d.templates.Size(), 0u);
  fs::remove(wrongRoot);
  fs::remove(truncated);
}

TEST(GuiDescription, FileStartsWithTheDescriptionEntry) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ORVALIS_GUI_FILE, bytes));
  ASSERT_GT(bytes.size(), 21u);
  // The length 19 keeps the trailing zero byte of the text header in the comparison.
  EXPECT_EQ(bytes.substr(0, 19), std::string("Object 1.0 HDM 1.0\0", 19));
  EXPECT_EQ(uint8_t(bytes[19]), 0x00);
  EXPECT_EQ(uint8_t(bytes[20]), 237);
  EXPECT_EQ(uint8_t(bytes[21]), 2);  // the template set and the bar layout
  EXPECT_EQ(uint8_t(bytes[23]), 52);
}

TEST(GuiDescription, PathJoinsProgramFolderGuiFolderAndFileName) {
  // PathFor joins the folders as given, adding no separator, so both folder arguments carry their
  // trailing slash.
  EXPECT_EQ(GuiDescription::PathFor("/opt/orvalis/", "").str(), "/opt/orvalis/Gui.ime");
  EXPECT_EQ(GuiDescription::PathFor("/opt/orvalis/", "gui/").str(), "/opt/orvalis/gui/Gui.ime");
}

TEST(WindowTemplate, CloneCopiesEveryMemberAndKeepsTheIndex) {
  WindowTemplateSet set;
  auto t = std::make_unique<WindowTemplate>();
  t->templateIndex = 0;
  t->name = "Browser";
  t->flags = 3;
  t->rect = {1, 2, 3, 4};
  t->style = 5;
  t->exStyle = 6;
  t->margins = {7, 8, 9, 10};
  t->caption = "Browser";
  t->shown = ObjectPath::GuiState().Add(128);
  t->option1 = 11;
  t->option2 = 12;
  t->handle = 13;
  auto inner = std::make_unique<WindowTemplate>();
  inner->name = "innen";
  t->subObjects.Add(std::move(inner));
  set.Add(std::move(t));

  // NewWindow clones the template at the index, keeps templateIndex, and copies the sub-objects
  // deeply.
  std::unique_ptr<WindowTemplate> w = set.NewWindow(0);
  ASSERT_NE(w, nullptr);
  const WindowTemplate& o = *set.TemplateAt(0);
  EXPECT_EQ(w->templateIndex, 0);
  EXPECT_EQ(w->name, o.name);
  // flags 3 makes both IsFramed and IsFixed true, while flags 2 in a later test gives only
  // IsFixed.
  EXPECT_TRUE(w->IsFramed());
  EXPECT_TRUE(w->IsFixed());
  EXPECT_EQ(w->rect, o.rect);
  EXPECT_EQ(w->style, 5);
  EXPECT_EQ(w->exStyle, 6);
  EXPECT_EQ(w->margins, o.margins);
  EXPECT_EQ(w->caption, o.caption);
  EXPECT_TRUE(w->shown == o.shown);
  EXPECT_EQ(w->option1, 11);
  EXPECT_EQ(w->option2, 12);
  EXPECT_EQ(w->handle, 13u);
  ASSERT_EQ(w->subObjects.Size(), 1u);
  EXPECT_NE(w->subObjects.At(0), o.subObjects.At(0));  // a copy, not shared
  EXPECT_EQ(static_cast<WindowTemplate*>(w->subObjects.At(0))->name.str(), "innen");

  // Indexes outside the set, here 1 for a one-template set and -1, give null.
  EXPECT_EQ(set.NewWindow(1), nullptr);
  EXPECT_EQ(set.NewWindow(-1), nullptr);
}

TEST(WindowTemplate, AttachRefreshesSubObjectsOnlyForTemplatedWindows) {
  WindowTemplateSet set;
  auto t = std::make_unique<WindowTemplate>();
  t->templateIndex = 0;
  t->subObjects.Add(std::make_unique<WindowTemplate>());
  set.Add(std::move(t));

  std::unique_ptr<WindowTemplate> w = set.NewWindow(0);
  // The clone's sub-objects are cleared so the test can see AttachTo refill them from template 0.
  w->subObjects.objects.Clear();
  w->AttachTo(ObjectPath::Project(), set);
  EXPECT_TRUE(w->shown == ObjectPath::Project());
  EXPECT_EQ(w->subObjects.Size(), 1u);

  // A template not made by the set keeps index -1, so AttachTo sets shown but leaves the
  // sub-objects alone.
  WindowTemplate loose;  // index -1
  loose.AttachTo(ObjectPath::Project(), set);
  EXPECT_EQ(loose.subObjects.Size(), 0u);
  EXPECT_TRUE(loose.shown == ObjectPath::Project());
}

TEST(WindowTemplate, FlagsAreStoredAsOneWordAndObjectsOfUnknownClassesAreSkipped) {
  WindowTemplate t;
  t.flags = 2;
  t.name = "x";
  DWriter writer;
  std::string bytes = writer.SaveToMemory(t);
  WindowTemplate back;
  DReader reader;
  // The write-and-read round trip keeps flags as the single number 2, along with the name.
  ASSERT_TRUE(reader.LoadFromMemory(back, bytes));
  EXPECT_EQ(back.flags, 2u);
  EXPECT_FALSE(back.IsFramed());
  EXPECT_TRUE(back.IsFixed());
  EXPECT_EQ(back.name.str(), "x");
  // Class 9999 has no maker until one is registered. The registered lambda ignores the class id it
  // is passed.
  EXPECT_EQ(MakeGuiObject(9999), nullptr);
  RegisterGuiObjectMaker(9999, [](int32_t) { return std::make_unique<WindowTemplate>(); });
  EXPECT_NE(MakeGuiObject(9999), nullptr);
}
