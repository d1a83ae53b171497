/* Answers the language question as the test tells it and remembers what it
   was handed. */
static int g_accept = 0;
static int g_answer = 0;
static int g_calls = 0;
static int g_lastMask = -1;
static int g_lastIndex = -1;
static void* g_lastParent = 0;

void ProbeSetAnswer(int accept, int index) {
  g_accept = accept;
  g_answer = index;
  g_calls = 0;
}
int ProbeCalls(void) { return g_calls; }
int ProbeLastMask(void) { return g_lastMask; }
int ProbeLastIndex(void) { return g_lastIndex; }
void* ProbeLastParent(void) { return g_lastParent; }

int LanguageSelectDialog(void* instance, void* parentWindow, int* index, int mask) {
  (void)instance;
  ++g_calls;
  g_lastParent = parentWindow;
  g_lastMask = mask;
  g_lastIndex = *index;
  if (!g_accept) return 0;
  *index = g_answer;
  return 1;
}
