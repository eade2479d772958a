// The qev program: reads music input and runs every pass in order.
#include "core/driver.h"

int main(int argc, char **argv)
{
    qev_main(argc, argv);
}
