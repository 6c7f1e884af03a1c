/* A do-nothing program whose only purpose is to carry a version resource (or none). */
int main(void) { return 0; }
