#include "app/StartUp.h"

int main(int argc, char **argv)
{
    return BrenvoMain(argc, argv);
}
