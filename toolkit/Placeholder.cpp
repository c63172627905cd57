// Placeholder until the controls are written.
