// Fixture: a platform test may include GLFW.
#include <GLFW/glfw3.h>
