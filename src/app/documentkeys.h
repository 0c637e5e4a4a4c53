#pragma once

namespace talvex {

class TForm1;

// Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+Shift+S anywhere in the window: New, Open,
// Save and Save As, each by pressing its toolbar button.
void AddDocumentKeys(TForm1& form1);

} // namespace talvex
