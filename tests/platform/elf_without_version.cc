// A program with no version block, for the version reader's tests.
int main() { return 0; }
