// Holds the test programs' precompiled GoogleTest headers; never run.
int main() { return 0; }
