// The terminal console lives here.
