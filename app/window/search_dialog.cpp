/*
 * Edits a DSearchSettings in place: each change of a field writes to the settings at once. image_,
 * taken from the settings when the dialog is made, lets every rejection (Cancel, Escape or
 * closing) put the original values back, while Ok keeps the edits as they stand.
 */
#include "app/window/search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
QString Q(const DString& s) { return QString::fromUtf8(s.c_str()); }
DString D(const QString& s) { return DString(s.toUtf8().toStdString()); }
}  // namespace

SearchDialog::SearchDialog(DSearchSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), image_(settings) {
  setWindowTitle(tr("Suchen"));
  auto* form = new QFormLayout(this);
  text_ = new QLineEdit(Q(settings.text));
  text_->setMaxLength(int(DSearchSettings::kMaxTextChars));
  area_ = new QComboBox;
  area_->addItems({tr("Sichtbarer Text"), tr("Verweisattribute"), tr("Alle Attribute"), tr("Attribut mit Namen")});
  // An area outside 0 to 3 shows the first entry but is not written back until another entry is
  // chosen; only area 3 enables the attribute name.
  area_->setCurrentIndex(settings.area >= 0 && settings.area <= 3 ? settings.area : 0);
  attribute_ = new QLineEdit(Q(settings.attributeName));
  attribute_->setEnabled(settings.area == 3);
  case_ = new QCheckBox(tr("Groß-/Kleinschreibung beachten"));
  case_->setChecked(settings.caseSensitive);
  words_ = new QCheckBox(tr("Nur ganze Wörter"));
  words_->setChecked(settings.wholeWords);
  source_ = new QCheckBox(tr("Quelldateien durchsuchen"));
  source_->setChecked(settings.sourceFiles);
  form->addRow(tr("Suchtext:"), text_);
  form->addRow(tr("Bereich:"), area_);
  form->addRow(tr("Attribut:"), attribute_);
  form->addRow(case_);
  form->addRow(words_);
  form->addRow(source_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // rejected goes to this class's reject, so Cancel restores the settings.
  connect(buttons, &QDialogButtonBox::rejected, this, &SearchDialog::reject);

  // Edits reach the object at once.
  connect(text_, &QLineEdit::textEdited, this, [this](const QString& t) { settings_.text = D(t); });
  connect(attribute_, &QLineEdit::textEdited, this, [this](const QString& t) { settings_.attributeName = D(t); });
  // The handler is connected after the starting index is set, so it writes only on the user's
  // choices.
  connect(area_, &QComboBox::currentIndexChanged, this, [this](int i) {
    settings_.area = i;
    attribute_->setEnabled(i == 3);
  });
  connect(case_, &QCheckBox::toggled, this, [this](bool on) { settings_.caseSensitive = on; });
  connect(words_, &QCheckBox::toggled, this, [this](bool on) { settings_.wholeWords = on; });
  connect(source_, &QCheckBox::toggled, this, [this](bool on) { settings_.sourceFiles = on; });
}

// The settings are restored before the base reject ends the dialog, so the caller sees the
// original values when exec returns.
void SearchDialog::reject() {
  image_.Restore();
  QDialog::reject();
}
