/*
 * Describes the main frame's GUI as window templates plus a default tool bar layout, and persists
 * both with the persist mask. Load reads a saved description over whatever is already set.
 * BuildShippedGuiDescription fills in the shipped panes and tool bars. Equality compares the two
 * descriptions' saved bytes.
 */
#include "ui/gui_description.h"

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/tool_bar_defaults.h"

void GuiDescription::exchange(DExchange& ex) {
  ex.Object(templates, kMaskPersist);
  ex.Object(defaultLayout, kMaskPersist);
}

void GuiDescription::Load(std::string_view path) {
  DReader reader;
  // If the read fails, the members keep the values they had, such as the shipped ones.
  reader.LoadFromFile(*this, path);  // the result does not matter: defaults stay
}

DString GuiDescription::PathFor(std::string_view programFolder, std::string_view guiFolder) {
  DString path(programFolder);
  path.Append(guiFolder);
  // No separator is inserted, so both folders must end with one: "/prog/" + "gui/" gives
  // "/prog/gui/Gui.ime".
  path.Append("Gui.ime");
  return path;
}

namespace {

struct ShippedKind {
  int32_t index;
  const char* name;
  const char* caption;
  uint32_t flags;
  int32_t shownRoot;  // first id after the GUI state, 0 = the current selection
};

// Window kinds of the main frame's panes.
const ShippedKind kKinds[] = {
    {kTemplateProjectTree, "Project", "Projekt", 1, 0},
    {kTemplateBrowser, "Browser", "Browser", 1, 128},
    {kTemplatePropertyList, "Property List", "Eigenschaften", 1, 0},
    {kTemplateConsole, "Console", "Konsole", 1, 214},
    {kTemplateDownloads, "Downloads", "Downloads", 3, 1056},
};

}  // namespace

void BuildShippedGuiDescription(GuiDescription& description) {
  for (const ShippedKind& k : kKinds) {
    auto t = std::make_unique<WindowTemplate>();
    t->templateIndex = k.index;
    t->name = k.name;
    t->caption = k.caption;
    t->flags = k.flags;
    t->rect = {0, 0, 220, 360};
    t->style = 0x50010000;  // visible child with tab stop
    t->margins = {2, 2, 2, 2};
    // A shownRoot of 0 shows the current selection. Any other value is appended as one step to the
    // GUI state path.
    t->shown = k.shownRoot == 0 ? ObjectPath::CurrentSelection()
                                : ObjectPath::GuiState().Add(k.shownRoot);
    description.templates.Add(std::move(t));
  }
  BuildDefaultToolBars(description.defaultLayout);
}

bool operator==(const GuiDescription& a, const GuiDescription& b) {
  DWriter wa, wb;
  // Only persisted members take part, so descriptions that differ only in other fields compare
  // equal.
  return wa.SaveToMemory(const_cast<GuiDescription&>(a)) ==
         wb.SaveToMemory(const_cast<GuiDescription&>(b));
}
