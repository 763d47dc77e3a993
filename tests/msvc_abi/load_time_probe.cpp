// Static data that needs code at load time, which the load-time guard
// (cmake/no_load_time_code.cmake) must refuse: compiled, never linked, by each
// compiler, for a test that runs the guard on the object.
static int seed()
{
    volatile int value = 7;
    return value;
}

int needs_load_time_code = seed();
