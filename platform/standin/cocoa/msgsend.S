// The message senders. Each finds the method for the receiver's class and the selector, then
// jumps to it with every argument register and the stack exactly as the caller left them, so
// the method sees the call as if it had been called directly: integers and pointers in rdi, rsi,
// rdx, rcx, r8, r9; doubles and small float structs in xmm0-xmm7; larger structs (NSRect) on the
// stack; al holding the vector-register count of a variadic call. The lookup is a C++ function,
// so the argument registers are saved around it.
//
// A nil receiver returns zeros in rax, rdx, xmm0 and xmm1 (every integer, pointer, double and
// small-struct result); `objc_msgSend_stret` cannot know the size of the result it was asked
// for, so with a nil receiver it leaves the caller's result area as it was and returns its
// address, as the platform's sender does.

    .text

// Saves the argument registers (and rax) in a frame of 192 bytes below rbp.
.macro SAVE_ARGUMENTS
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movdqu %xmm0, 64(%rsp)
    movdqu %xmm1, 80(%rsp)
    movdqu %xmm2, 96(%rsp)
    movdqu %xmm3, 112(%rsp)
    movdqu %xmm4, 128(%rsp)
    movdqu %xmm5, 144(%rsp)
    movdqu %xmm6, 160(%rsp)
    movdqu %xmm7, 176(%rsp)
.endm

// Restores them, leaves the frame and jumps to the implementation in r11.
.macro RESTORE_ARGUMENTS_AND_JUMP
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movdqu 64(%rsp), %xmm0
    movdqu 80(%rsp), %xmm1
    movdqu 96(%rsp), %xmm2
    movdqu 112(%rsp), %xmm3
    movdqu 128(%rsp), %xmm4
    movdqu 144(%rsp), %xmm5
    movdqu 160(%rsp), %xmm6
    movdqu 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    .cfi_restore %rbp
    jmp *%r11
.endm

.macro RETURN_ZEROS
    xorl %eax, %eax
    xorl %edx, %edx
    xorps %xmm0, %xmm0
    xorps %xmm1, %xmm1
    ret
.endm

// id objc_msgSend(id self, SEL op, ...)
    .globl objc_msgSend
    .type objc_msgSend, @function
objc_msgSend:
    .cfi_startproc
    testq %rdi, %rdi
    jz 1f
    SAVE_ARGUMENTS
    call standinLookUpImplementation        // (self, op)
    RESTORE_ARGUMENTS_AND_JUMP
1:
    RETURN_ZEROS
    .cfi_endproc
    .size objc_msgSend, . - objc_msgSend

// void objc_msgSend_stret(result area, id self, SEL op, ...)
    .globl objc_msgSend_stret
    .type objc_msgSend_stret, @function
objc_msgSend_stret:
    .cfi_startproc
    testq %rsi, %rsi
    jz 1f
    SAVE_ARGUMENTS
    movq %rsi, %rdi
    movq %rdx, %rsi
    call standinLookUpImplementation        // (self, op)
    RESTORE_ARGUMENTS_AND_JUMP
1:
    movq %rdi, %rax
    ret
    .cfi_endproc
    .size objc_msgSend_stret, . - objc_msgSend_stret

// id objc_msgSendSuper(struct objc_super* super, SEL op, ...): the lookup starts at
// super->super_class, and the method receives super->receiver as self.
    .globl objc_msgSendSuper
    .type objc_msgSendSuper, @function
objc_msgSendSuper:
    .cfi_startproc
    movq (%rdi), %r11
    testq %r11, %r11
    jz 1f
    SAVE_ARGUMENTS
    call standinLookUpSuperImplementation   // (super, op)
    movq 0(%rsp), %rdi
    movq (%rdi), %rdi
    movq %rdi, 0(%rsp)
    RESTORE_ARGUMENTS_AND_JUMP
1:
    RETURN_ZEROS
    .cfi_endproc
    .size objc_msgSendSuper, . - objc_msgSendSuper

    .section .note.GNU-stack, "", @progbits
