// GuiDescription: the window templates and the default bar layout that ship
// with the program ("Gui.ime"), read once at start-up and never written back
// by the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/dstring.h"
#include "storage/dobject.h"
#include "ui/bar_layout.h"
#include "ui/window_template.h"

constexpr int32_t kClassGuiDescription = 237;

class GuiDescription : public DObject {
 public:
  int32_t classId() const override { return kClassGuiDescription; }
  void exchange(DExchange& ex) override;

  // Reads the file into this description. A missing or damaged file, or one
  // whose root is of another class, leaves the description as it was.
  void Load(std::string_view path);
  // Program folder + gui folder + "Gui.ime"; the gui folder is relative to
  // the program folder and ends with a separator, or is empty.
  static DString PathFor(std::string_view programFolder, std::string_view guiFolder);

  WindowTemplate* TemplateAt(int32_t index) const { return templates.TemplateAt(index); }
  std::unique_ptr<WindowTemplate> NewWindow(int32_t index) const { return templates.NewWindow(index); }

  WindowTemplateSet templates;
  BarLayout defaultLayout;
};

// Template indexes of the shipped description.
enum ShippedTemplate : int32_t {
  kTemplateProjectTree = 0,
  kTemplateBrowser = 1,
  kTemplatePropertyList = 2,
  kTemplateConsole = 3,
  kTemplateDownloads = 4,
  kShippedTemplateCount = 5,
};

// Fills description with what "Gui.ime" ships: the window templates above and
// the framework's default tool bars in the default layout.
void BuildShippedGuiDescription(GuiDescription& description);

bool operator==(const GuiDescription& a, const GuiDescription& b);
