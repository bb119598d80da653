begin
  dbms_scheduler.create_chain(chain_name => 'G_CHAIN'
                             ,rule_set_name => ''
                             ,evaluation_interval => to_dsinterval('+000000000 00:10:00.000000000')
                             ,comments => 'Ann''s chain');

  dbms_scheduler.define_chain_step(chain_name => 'G_CHAIN'
                                  ,step_name => 'STEP1'
                                  ,program_name => 'DEMO.G_PRG_BLOCK');

  dbms_scheduler.define_chain_step(chain_name => 'G_CHAIN'
                                  ,step_name => 'STEP2'
                                  ,program_name => 'DEMO.G_PRG_BLOCK');

  dbms_scheduler.define_chain_rule(chain_name => 'G_CHAIN'
                                  ,condition => 'TRUE'
                                  ,action => 'START STEP1'
                                  ,rule_name => 'R1'
                                  ,comments => 'It''s first');

  dbms_scheduler.define_chain_rule(chain_name => 'G_CHAIN'
                                  ,condition => 'STEP1 SUCCEEDED'
                                  ,action => 'START STEP2'
                                  ,rule_name => 'R2'
                                  ,comments => '');

  dbms_scheduler.enable(name => 'G_CHAIN');
end;
/
