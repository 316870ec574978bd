// wrenhollow in the browser: the native program's start-up (RunApplication), whose platform::Run hands
// the frame loop to the page and leaves main by an exception; what the loop uses lives on the heap or here.
#include "app/main/Headless.h"
#include "app/main/Options.h"

int main() {
    static wh::app::Options options;
    options.Headless = false;
    return wh::app::RunApplication(options);
}
