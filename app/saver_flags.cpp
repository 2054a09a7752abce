// The program-wide flags.
#include "app/saver_flags.h"

int16_t g_bBouncing = 0;
int16_t g_bAutoReverse = 0;
int16_t g_bFast = 0;
