/*
 * Builds the two-entry yes/no list from the message table, with true first.
 */
#include "ui/property_choices.h"

std::vector<PropertyChoice> YesNoChoices(const DMessageTable& messages) {
  return {{true, messages.Text(1)}, {false, messages.Text(0)}};
}
