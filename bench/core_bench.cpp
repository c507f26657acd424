// Holds one empty function, local to this translation unit.
static void placeholder() {}
