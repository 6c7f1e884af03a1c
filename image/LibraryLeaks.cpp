// The image libraries keep a little memory for good when they try a format on a file that is not of it
// (the VHD and VMDK probes among them): the sanitizer's leak check leaves what they allocate alone, and
// still checks ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libtsk.so\nleak:libvhdi.so\nleak:libvmdk.so\nleak:libewf.so\nleak:libafflib.so\n";
}

// What was left alone is not listed at the end of every run.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
