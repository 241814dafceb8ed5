#pragma once
// The ids of the Library window: its commands, its texts and its private
// notifications. The window routes its own commands, so its command ids
// may mean other things in a drawing window.

#include "platform/Win32.h"

// ---- commands of the footer's menu (the Library window's own route)
constexpr UINT kCmdOpenLibrary = 41163;   // Open Library...
constexpr UINT kCmdNewLibrary = 41164;    // New Library...
constexpr UINT kCmdRenameItem = 41165;    // Rename Item

// ---- texts
constexpr UINT kStrLibraryItemCount = 65005;      // "%d Items"
constexpr UINT kStrLibraryRootNode = 65011;       // "Quorvelin Library"
constexpr UINT kStrLibraryCaption = 65012;        // "Library"
constexpr UINT kStrOpenLibraryTitle = 65013;      // "Select Quorvelin Library"
constexpr UINT kStrNewLibraryTitle = 65014;       // "Create new Library"
constexpr UINT kStrLibraryExists = 65015;         // "A library with this name already exists ... (%1) ..."
constexpr UINT kStrLibraryNameLabel = 65016;      // "&Library:"
constexpr UINT kStrDeleteItemsQuestion = 64510;   // "Are you sure you want to delete the selected items? ..."
constexpr UINT kLibraryDropNeedsFolder = 13307;   // "Items cannot be dropped on this library: it has no library ..."
constexpr UINT kStrMenuNewLibrary = 65020;        // the footer menu's items
constexpr UINT kStrMenuOpenLibrary = 65021;
constexpr UINT kStrMenuRenameItem = 65022;
constexpr UINT kStrLibraryLoading = 65023;        // "Loading..."
constexpr UINT kStrItemFolderMissing = 65024;     // the item's folder is gone
constexpr UINT kStrItemDrawingUnreadable = 65025;
constexpr UINT kStrItemWithoutPicture = 65026;
constexpr UINT kStrLibraryFolderNotMade = 65027;
constexpr UINT kStrItemNotSaved = 65028;
constexpr UINT kStrLibraryNotChanged = 65029;     // any other failure of a library command
constexpr UINT kStrItemsNotDeleted = 65030;       // followed by the items' names
constexpr UINT kStrLibraryListNotSaved = 65031;   // Library.txt could not be written
constexpr UINT kStrLibraryNotLoaded = 65032;      // the loader failed
constexpr UINT kStrLibraryFolderLabel = 65033;    // "Folder:" above the folder tree of the New and Open dialogs
constexpr UINT kStrLibraryFolderGone = 65034;     // a library folder deleted while it was shown
constexpr UINT kStrLibraryNameNotSingle = 65035;  // a new library's name that is not one folder name
// The same failures of an item whose name is known, naming it.
constexpr UINT kStrNamedItemNotSaved = 13080;         // "The library item "%1" could not be saved."
constexpr UINT kStrNamedItemDrawingUnreadable = 13081;
constexpr UINT kStrNamedItemFolderMissing = 13082;

// The library document's update hint: the list of libraries changed.
constexpr long kHintLibraryListChanged = 20180328;
