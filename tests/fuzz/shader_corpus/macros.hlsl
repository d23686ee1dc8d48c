#define A(x) x x
#define B(x) A(A(x))
float4 main() : SV_Target { return B(1).xxxx; }
