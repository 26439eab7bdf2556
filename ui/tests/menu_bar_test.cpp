/*
 * Tests the menu bar that GuiState builds and the menu elements it is made from. Walk and
 * DescribePath turn a popup tree into one text line per element, so that a whole menu can be
 * compared as a vector of strings. BuildBar builds the default tool bars before the menu bar,
 * because the tool bar popup gets one check item for each bar in barLayout. Further tests check
 * that items take a CommandRegistry handle and release it when removed. Others check native item
 * removal, the insertion cursor, German captions and help from the info file, and a save and load
 * through DWriter and DReader.
 */
#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/command_registry.h"
#include "ui/gui_state.h"
#include "ui/info_file.h"
#include "ui/menu_app_additions.h"
#include "ui/tool_bar_defaults.h"

namespace {

// Stubs out image building and GUI defaults so that the GuiState can be built in a test, while
// keeping the framework's own menu building.
class FrameworkGui : public GuiState {
 public:
  void BuildImages() override {}
  void ApplyGuiDefaults() override {}
};

// The application's GUI state: the framework's menus plus its own items.
class AppGui : public FrameworkGui {
 public:
  // The base menus are built first because the expected tree shows the application's items inside
  // the framework's popups, for example between the entries of P517, and the additions can only
  // land there once those popups exist.
  void BuildMenuBar(MenuPopup& bar) override {
    GuiState::BuildMenuBar(bar);
    AddApplicationMenuItems(bar);
  }
  // The base selectors come first, so the application's selector follows them: in the expected
  // tree, "1056/30" comes after "214/30" in P521.
  void AddViewSelectors(MenuPopup& popup) override {
    GuiState::AddViewSelectors(popup);
    AddApplicationViewSelector(popup);
  }
};

// For a path with the focus start rule, the first step is replaced by "sel" or "ctx", chosen by
// rootSelector. Every other step prints as "[index]" when its index is not negative, and as its id
// otherwise. For example, CurrentSelection().Add(147) gives "sel/147", and an indexed tool bar
// step gives "183/[0]/185".
std::string DescribePath(const ObjectPath& p) {
  std::string out;
  size_t first = 0;
  if (p.startRule() == ObjectPath::kRuleFocus) {
    // The first step of a focus path has no fixed id (its ToText is "0" in the object path test),
    // so the selector name is the only thing that tells selection and context apart.
    out = p.rootSelector() == ObjectPath::kRootSelection ? "sel" : "ctx";
    first = 1;
  }
  for (size_t i = first; i < p.Size(); ++i) {
    if (!out.empty()) out += '/';
    const PathStep& s = p.Step(i);
    out += s.index >= 0 ? "[" + std::to_string(s.index) + "]" : std::to_string(s.id);
  }
  return out;
}

// One line per element; nested popups indented by two blanks.
void Walk(const MenuPopup& popup, const std::string& indent, std::vector<std::string>& out) {
  for (const auto& e : popup.children) {
    switch (e->classId()) {
      case kClassMenuPopup: {
        const auto* p = static_cast<const MenuPopup*>(e.get());
        out.push_back(indent + "P" + std::to_string(p->captionNumber));
        Walk(*p, indent + "  ", out);
        break;
      }
      case kClassMenuSeparator: out.push_back(indent + "-"); break;
      case kClassMenuCommandItem: out.push_back(indent + "C " + DescribePath(*e->Command())); break;
      case kClassMenuCheckItem: out.push_back(indent + "K " + DescribePath(*e->Command())); break;
      case kClassMenuArgumentItem: {
        const auto* a = static_cast<const MenuArgumentItem*>(e.get());
        out.push_back(indent + "A " + DescribePath(a->path) + "=" + std::to_string(a->value.AsInt()));
        break;
      }
      default: out.push_back(indent + "?"); break;
    }
  }
}

std::vector<std::string> Lines(const MenuPopup& bar) {
  std::vector<std::string> out;
  Walk(bar, "", out);
  return out;
}

// Equals the step text of ObjectPath::GuiState() as checked in the object path test. Many menu
// commands start with it.
const char* const kGs = "121/122/236";

// G("170/172") gives "121/122/236/170/172".
std::string G(const std::string& rest) { return std::string(kGs) + "/" + rest; }

template <class Gui>
std::unique_ptr<MenuPopup> BuildBar(Gui& gs) {
  gs.BuildDefaultToolBars(gs.barLayout);
  auto bar = std::make_unique<MenuPopup>();
  gs.BuildMenuBar(*bar);
  return bar;
}

}  // namespace

// The three "183/[i]/185" check items in P520 stand for the three default tool bars, one for each
// bar index.
TEST(MenuBar, FrameworkMenuBarMatchesItsListItemByItem) {
  FrameworkGui gs;
  auto bar = BuildBar(gs);
  std::vector<std::string> expected = {
      "P517",
      "  C 121/122/158", "  C 121/122/159", "  C 121/1024/245", "  -",
      "  C 121/1024/160", "  C 121/1024/161", "  -", "  C 121/122/162",
      "P518",
      "  C " + G("170/172"), "  C " + G("170/173"), "  C " + G("170/174"), "  -",
      "  C " + G("170/171"), "  C sel/147", "  C sel/148", "  -", "  C " + G("175"),
      "P519",
      "  P520",
      "    K " + G("183/[0]/185"), "    K " + G("183/[1]/185"), "    K " + G("183/[2]/185"),
      "    -", "    K " + G("183/207"), "    K " + G("183/206"),
      "  K " + G("176/177"),
      "  P521",
      "    K " + G("127/30"), "    K " + G("128/30"), "    K " + G("129/30"), "    K " + G("214/30"),
      "    -", "    C " + G("102/180"), "    C " + G("102/179"), "    C ctx/139", "    C ctx/138",
      "P522",
      "  C " + G("194"), "  -", "  C 121/122/163",
  };
  EXPECT_EQ(Lines(*bar), expected);
}

// Same framework tree as above, with the application items interleaved. This includes a new
// top-level popup P1002 placed before P522, and a nested P1003 inside P522.
TEST(MenuBar, ApplicationAdditionsStandWhereTheyBelong) {
  AppGui gs;
  auto bar = BuildBar(gs);
  std::vector<std::string> expected = {
      "P517",
      "  C 121/122/158", "  C 121/122/159", "  C 121/1024/245", "  -",
      "  C 121/1024/160", "  C 121/1024/161",
      "  -", "  C 121/122/1099", "  C 121/1024/1098", "  -", "  C 121/1024/1097", "  C sel/1069",
      "  -", "  C 121/122/162",
      "P518",
      "  C " + G("170/172"), "  C " + G("170/173"), "  C " + G("170/174"), "  -",
      "  C " + G("170/171"), "  C sel/147", "  C sel/148", "  -", "  C " + G("175"),
      "  C sel/1095", "  -", "  C sel/154",
      "P519",
      "  P520",
      "    K " + G("183/[0]/185"), "    K " + G("183/[1]/185"), "    K " + G("183/[2]/185"),
      "    -", "    K " + G("183/207"), "    K " + G("183/206"),
      "  C " + G("133/1075"), "  C " + G("133/165"),
      "  K " + G("176/177"),
      "  P521",
      "    K " + G("127/30"), "    K " + G("128/30"), "    K " + G("129/30"), "    K " + G("214/30"),
      "    K " + G("1056/30"),
      "    -", "    C " + G("102/180"), "    C " + G("102/179"), "    C ctx/139", "    C ctx/138",
      "  -", "  A 121/122/1131/1031=0", "  A 121/122/1131/1031=2", "  -",
      "  C sel/1149", "  C sel/1174", "  -",
      "  K 121/122/1131/1029", "  K 121/122/1131/1236",
      "P1002",
      "  C 121/122/1027", "  C sel/1055", "  C sel/1172", "  C sel/1191", "  -", "  C " + G("1130"),
      "P522",
      "  C 121/122/1254", "  C " + G("194"), "  -",
      "  P1003", "    C 121/122/235",
      "  -", "  C 121/122/1145", "  -", "  C 121/122/163",
  };
  EXPECT_EQ(Lines(*bar), expected);
}

// The bar is added by hand without BuildDefaultToolBars, so the popup holds exactly one bar item.
// It is followed by the separator and the two fixed check items, 4 elements in all. The second
// GUI, which has no bars, gets only the 3 fixed ones.
TEST(MenuBar, ToolBarPopupHasOneCheckItemPerBarOfTheLiveLayout) {
  FrameworkGui gs;
  gs.barLayout.AddBar(std::make_unique<ToolBar>(1));
  auto bar = std::make_unique<MenuPopup>();
  gs.BuildMenuBar(*bar);
  // The popups are found by their caption numbers: first the View popup, then the tool bar popup
  // inside it.
  MenuPopup* bars = bar->FindPopup(kPopupView)->FindPopup(kPopupToolBars);
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->Size(), 4u);  // one bar, separator, flat, labels
  EXPECT_EQ(DescribePath(*bars->At(0)->Command()), G("183/[0]/185"));

  FrameworkGui none;
  auto bar2 = std::make_unique<MenuPopup>();
  none.BuildMenuBar(*bar2);
  EXPECT_EQ(bar2->FindPopup(kPopupView)->FindPopup(kPopupToolBars)->Size(), 3u);
}

// Loads the info file into the global message and member tables, then walks every popup of the
// application's bar with an explicit stack. Each popup needs a caption. Each item that is not a
// separator needs a caption, and also member help for the id of its path's last step. Tool bar
// buttons need a member name and help as well.
TEST(MenuBar, EveryCommandOfTheMenusAndToolBarsHasAGermanCaptionAndHelp) {
  DMessageTable& messages = DMessageTable::Global();
  MemberInfoTable& members = MemberInfoTable::Global();
  ASSERT_TRUE(LoadInfoFile(ORVALIS_INFO_FILE, messages, members));

  AppGui gs;
  auto bar = BuildBar(gs);
  std::vector<const MenuElement*> todo;
  std::vector<const MenuPopup*> popups{bar.get()};
  while (!popups.empty()) {
    const MenuPopup* p = popups.back();
    popups.pop_back();
    for (const auto& e : p->children) {
      // A non-null result means the element is a popup. It is queued for the walk and checked only
      // for a caption, not for help.
      if (const MenuPopup* sub = const_cast<MenuElement*>(e.get())->AsPopup()) {
        popups.push_back(sub);
        EXPECT_FALSE(sub->Caption().IsEmpty()) << "popup " << sub->captionNumber;
      } else if (!e->IsSeparator()) {
        todo.push_back(e.get());
      }
    }
  }
  // Keeps the loop below from passing on an empty or truncated walk.
  ASSERT_GT(todo.size(), 40u);
  for (const MenuElement* e : todo) {
    const ObjectPath* p = e->Command();
    // Help is looked up by the last step only. For example, "121/122/158" is checked as id 158.
    int32_t id = p->Last().id;
    EXPECT_FALSE(e->Caption().IsEmpty()) << "caption of " << DescribePath(*p);
    EXPECT_FALSE(members.Help(id).IsEmpty()) << "help of " << DescribePath(*p);
  }
  for (const auto& b : gs.barLayout.bars) {
    for (const auto& e : b->elements) {
      if (e->IsSeparator()) continue;
      int32_t id = e->Command()->Last().id;
      EXPECT_FALSE(members.Name(id).IsEmpty()) << "button " << DescribePath(*e->Command());
      EXPECT_FALSE(members.Help(id).IsEmpty()) << "button " << DescribePath(*e->Command());
    }
  }
  // Argument items take their own captions.
  MenuPopup* view = bar->FindPopup(kPopupView);
  // Only the direct children of View are scanned. Its two argument items share one command path
  // and differ only in their value (0 and 2), yet each must carry its own caption.
  std::set<std::string> argCaptions;
  for (const auto& e : view->children)
    if (e->classId() == kClassMenuArgumentItem) argCaptions.insert(e->Caption().str());
  EXPECT_EQ(argCaptions, (std::set<std::string>{"&Webadresse anzeigen", "&Lokale Kopie anzeigen"}));
  EXPECT_EQ(bar->FindPopup(kPopupFile)->Caption().str(), "&Datei");
}

// Each Add call interns its path in the global CommandRegistry and stores the handle in the item.
// The registry kind follows the item type: plain, checkable, or argument with its stored value.
TEST(MenuBar, ItemsHoldRegistryEntriesForTheirLifetime) {
  CommandRegistry& reg = CommandRegistry::Global();
  ObjectPath path = ObjectPath::AppInfo().Add(4711);
  int32_t handle;
  {
    MenuPopup popup;
    MenuCommandItem* item = popup.AddCommand(path);
    handle = item->handle;
    ASSERT_TRUE(reg.IsValid(handle));
    EXPECT_EQ(reg.Kind(handle), CommandKind::kPlain);
    EXPECT_TRUE(*reg.Path(handle) == path);
    MenuCheckItem* check = popup.AddCheck(ObjectPath::AppInfo().Add(4712));
    EXPECT_EQ(reg.Kind(check->handle), CommandKind::kCheckable);
    MenuArgumentItem* arg = popup.AddArgument(ObjectPath::AppInfo().Add(4713), CommandValue::Int32(2));
    EXPECT_EQ(reg.Kind(arg->handle), CommandKind::kArgument);
    EXPECT_TRUE(*reg.Argument(arg->handle) == CommandValue::Int32(2));
    // Removing the element releases its registry entry right away, without waiting for the popup
    // to be destroyed.
    popup.Remove(0);
    EXPECT_FALSE(reg.IsValid(handle));
  }
}

// The hook is called for the removed element first. The remaining elements are reported when the
// popup is destroyed. The element that never got a native item produces no call, which is why the
// list ends as {12, 11}.
TEST(MenuBar, DeletingAnElementDeletesItsNativeItem) {
  std::vector<uintptr_t> removed;
  MenuNativeHooks::removeItem = [&](MenuElement& e) { removed.push_back(e.nativeItem); };
  {
    MenuPopup popup;
    popup.AddSeparator()->nativeItem = 11;
    popup.AddCommand(ObjectPath::AppInfo().Add(158))->nativeItem = 12;
    popup.AddCommand(ObjectPath::AppInfo().Add(159));  // never shown
    popup.Remove(1);
    EXPECT_EQ(removed, (std::vector<uintptr_t>{12}));
  }
  EXPECT_EQ(removed, (std::vector<uintptr_t>{12, 11}));
  // Clears the global hook so that later tests do not call a lambda that refers to this test's
  // dead vector.
  MenuNativeHooks::removeItem = nullptr;
}

// Inserting at the cursor moves the cursor one place on. With items 1 and 2 and the cursor at 1,
// item 3 goes in at index 1 and item 4 at index 2, which gives 1,3,4,2 with the cursor at 3. A
// cursor of -1 appends, so the separator and the popup land at indexes 4 and 5.
TEST(MenuBar, InsertionCursorAndSeparatorsAtTheEnd) {
  MenuPopup popup;
  popup.AddCommand(ObjectPath::AppInfo().Add(1));
  popup.AddCommand(ObjectPath::AppInfo().Add(2));
  popup.cursor = 1;
  popup.AddCommand(ObjectPath::AppInfo().Add(3));
  popup.AddCommand(ObjectPath::AppInfo().Add(4));
  EXPECT_EQ(popup.cursor, 3);
  popup.cursor = -1;
  popup.AddSeparator();
  MenuPopup* sub = popup.OpenPopup(520);
  EXPECT_EQ(sub->Close(), &popup);
  EXPECT_EQ(sub->parentIndex, 5);
  EXPECT_EQ(Lines(popup), (std::vector<std::string>{"C 121/122/1", "C 121/122/3", "C 121/122/4",
                                                    "C 121/122/2", "-", "P520"}));
}

// After loading, the tree must list the same lines, its popups must point back to their parent,
// and the items read back must hold valid registry handles.
TEST(MenuBar, MenuTreeReadsBackFromAContainer) {
  AppGui gs;
  auto bar = BuildBar(gs);
  DWriter writer;
  std::string bytes = writer.SaveToMemory(*bar);
  MenuPopup back;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(back, bytes)) << reader.ErrorText().str();
  EXPECT_EQ(Lines(back), Lines(*bar));
  MenuPopup* help = back.FindPopup(kPopupHelp);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->parent, &back);
  // Items read from a file are interned too.
  EXPECT_TRUE(CommandRegistry::Global().IsValid(
      static_cast<MenuCommandItem*>(help->At(0))->handle));
}
