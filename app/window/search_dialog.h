// SearchDialog: the search dialog over a DSearchSettings object. Every edit
// goes into the object at once; the object is written to an in-memory image
// when the dialog opens, so Cancel reads it back and undoes every change.
#pragma once

#include <QDialog>

#include "app/commands/object_image.h"
#include "research/text_search.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class SearchDialog : public QDialog {
  Q_OBJECT
 public:
  SearchDialog(DSearchSettings& settings, QWidget* parent = nullptr);
  QLineEdit* textField() const { return text_; }
  QComboBox* areaBox() const { return area_; }
  QCheckBox* caseBox() const { return case_; }
  QCheckBox* wordsBox() const { return words_; }
  QCheckBox* sourceBox() const { return source_; }
  QLineEdit* attributeField() const { return attribute_; }

 public slots:
  void reject() override;

 private:
  DSearchSettings& settings_;
  ObjectImage image_;
  QLineEdit* text_;
  QComboBox* area_;
  QCheckBox* case_;
  QCheckBox* words_;
  QCheckBox* source_;
  QLineEdit* attribute_;
};
