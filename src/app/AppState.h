#pragma once
// What the application keeps for its windows and commands to read and
// change: the user's preferences (the application defaults and the
// document-defaults switches), the attributes Copy Attributes took and the
// Mirror Setup choice. The application holds one; a window reaches it
// through IApplication::State() (app/Application.h).

#include "app/AppSettings.h"
#include "model/AttributeSet.h"

struct AppState {
    ApplicationDefaults m_appDefaults;
    DocumentDefaultsFlags m_docDefaults;
    // Copy Attributes and Apply Attributes.
    AttributeSet m_copiedAttributes;
    // Mirror: 1 mirrors copies of the selected objects, 0 the objects (Mirror Setup).
    int m_mirrorCopy = 0;
};
