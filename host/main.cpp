// Program entry. Until the engine start-up exists the program only reports success.
int main()
{
    return 0;
}
