// The one header the program includes for the framework's classes.
#pragma once

#include "platform/win.h"
#include "platform/framework/cstring.h"
#include "platform/framework/cfile.h"
#include "platform/framework/cbrush.h"
#include "platform/framework/cdc.h"
#include "platform/framework/cmdtarget.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwnd.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/cfile_dialog.h"
