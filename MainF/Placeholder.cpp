// Placeholder until the main window is written.
