/* Preloaded into Wine's 32-bit loader when it runs under qemu-i386: qemu
 * delivers the signals of hardware exceptions with the trap number of the
 * signal frame left at -1, and Wine reads the kind of exception from that
 * number (an access violation would become an illegal instruction, and Wine's
 * own page-fault handling would be skipped). The handlers Wine installs are
 * wrapped; the wrapper puts in the trap number the signal stands for and
 * calls Wine's handler. Built without the C library's headers (the machine
 * need not have 32-bit development files): the layouts below are the i386
 * Linux ones. */

#define RTLD_NEXT ((void *)-1)
#define SA_SIGINFO 4
#define SIGILL 4
#define SIGTRAP 5
#define SIGFPE 8
#define SIGSEGV 11
#define SIGNAL_COUNT 65
#define SI_KERNEL 0x80
#define REG_TRAPNO 12

typedef void (*signal_handler)(int, void *, void *);

struct signal_action {          /* struct sigaction */
    signal_handler handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

struct signal_info {            /* the head of siginfo_t */
    int signo, error, code;
};

struct user_context {           /* the head of ucontext_t */
    unsigned long flags;
    void *link;
    void *stack_pointer;
    int stack_flags;
    unsigned long stack_size;
    long registers[19];
};

void *dlsym(void *, const char *);

static signal_handler wine_handlers[SIGNAL_COUNT];

static long trap_number(int signal, int code) {
    switch (signal) {
    case SIGSEGV: return code == SI_KERNEL ? 13 : 14;  /* protection fault, page fault */
    case SIGILL: return 6;                              /* invalid opcode */
    case SIGFPE: return code == 1 ? 0 : code == 2 ? 4 : 16;  /* divide, overflow, x87 */
    case SIGTRAP: return code == 2 ? 1 : 3;             /* single step, breakpoint */
    }
    return -1;
}

static void fill_in_trap_number(int signal, void *info, void *context) {
    struct user_context *user = context;
    if (user->registers[REG_TRAPNO] == -1)
        user->registers[REG_TRAPNO] = trap_number(signal, ((struct signal_info *)info)->code);
    wine_handlers[signal](signal, info, context);
}

static int wrapped(int signal) {
    return signal == SIGSEGV || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP;
}

int sigaction(int signal, const struct signal_action *action, struct signal_action *old) {
    static int (*real_sigaction)(int, const struct signal_action *, struct signal_action *);
    if (!real_sigaction) real_sigaction = dlsym(RTLD_NEXT, "sigaction");
    if (!wrapped(signal)) return real_sigaction(signal, action, old);

    signal_handler previous = wine_handlers[signal];
    struct signal_action replacement;
    if (action && (action->flags & SA_SIGINFO)) {
        replacement = *action;
        replacement.handler = fill_in_trap_number;
        wine_handlers[signal] = action->handler;  /* before a signal can come */
        int result = real_sigaction(signal, &replacement, old);
        if (result != 0) {
            wine_handlers[signal] = previous;
            return result;
        }
    } else {
        int result = real_sigaction(signal, action, old);
        if (result != 0) return result;
        if (action) wine_handlers[signal] = 0;
    }
    if (old && old->handler == fill_in_trap_number) old->handler = previous;
    return 0;
}
