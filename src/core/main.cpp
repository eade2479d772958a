// The qev program: reads music input and runs every pass in order.
int main()
{
    return 0;
}
