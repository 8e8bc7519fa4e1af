#pragma once
// Registers the platform's control classes for the form reader (the application does it at start).
void RegisterStandardClasses();
// Registers the popup menu, menu item and action classes (RegisterStandardClasses calls it).
void RegisterMenuAndActionClasses();
