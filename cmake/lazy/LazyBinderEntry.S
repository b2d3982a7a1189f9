// The first call into a library loaded on first call lands here, from its function's stub
// in the generated stubs: %r10 holds the library's record, %r11d the function's index, and
// every argument register and the stack are still the caller's. They are kept across the
// binder, which fills the function's slot, and the call goes on to the function itself.
  .text
  .globl vexo_lazy_bind_entry
  .hidden vexo_lazy_bind_entry
  .type vexo_lazy_bind_entry, @function
  .p2align 4
vexo_lazy_bind_entry:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  // Integer arguments, %rax (the vector count of a variadic call), and the vector arguments;
  // 192 bytes keep the stack 16-aligned for the call.
  subq $192, %rsp
  movq %rdi, 0(%rsp)
  movq %rsi, 8(%rsp)
  movq %rdx, 16(%rsp)
  movq %rcx, 24(%rsp)
  movq %r8, 32(%rsp)
  movq %r9, 40(%rsp)
  movq %rax, 48(%rsp)
  movaps %xmm0, 64(%rsp)
  movaps %xmm1, 80(%rsp)
  movaps %xmm2, 96(%rsp)
  movaps %xmm3, 112(%rsp)
  movaps %xmm4, 128(%rsp)
  movaps %xmm5, 144(%rsp)
  movaps %xmm6, 160(%rsp)
  movaps %xmm7, 176(%rsp)
  movq %r10, %rdi
  movl %r11d, %esi
  call vexo_lazy_bind
  movq %rax, %r11
  movq 0(%rsp), %rdi
  movq 8(%rsp), %rsi
  movq 16(%rsp), %rdx
  movq 24(%rsp), %rcx
  movq 32(%rsp), %r8
  movq 40(%rsp), %r9
  movq 48(%rsp), %rax
  movaps 64(%rsp), %xmm0
  movaps 80(%rsp), %xmm1
  movaps 96(%rsp), %xmm2
  movaps 112(%rsp), %xmm3
  movaps 128(%rsp), %xmm4
  movaps 144(%rsp), %xmm5
  movaps 160(%rsp), %xmm6
  movaps 176(%rsp), %xmm7
  leave
  .cfi_def_cfa %rsp, 8
  jmp *%r11
  .cfi_endproc
  .size vexo_lazy_bind_entry, .-vexo_lazy_bind_entry

  .section .note.GNU-stack, "", @progbits
