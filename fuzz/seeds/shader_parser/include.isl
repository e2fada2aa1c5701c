variant { vertex { global %{
  #include "inc.i"
  #include "none.i"
%} } }
