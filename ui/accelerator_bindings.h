// The framework's default key bindings and the application's own, which the
// application adds after the framework's.
#pragma once

class AcceleratorTable;

void AddFrameworkKeyBindings(AcceleratorTable& table);
void AddApplicationKeyBindings(AcceleratorTable& table);
