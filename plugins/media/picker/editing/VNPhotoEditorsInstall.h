#pragma once
// Installs the picker's and the camera's photo editors (VNPhotoEditorFactory): the app calls
// it once at start, before any page opens the camera or the gallery. Main thread.
void installVNPhotoEditors();
